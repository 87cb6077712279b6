/*
 * Runs the search dialog's state object against a local HTTP server and checks its results,
 * message, loading flag and signals. A test registers answers, builds a state on the server's root
 * with the fixture's limits, starts a search or submits an address, and turns the event loop until
 * the work has ended. Limits go in when the state is built, so a test sets them first. An answer
 * that must be dropped leaves no trace in the state, so a later request or a log line marks that
 * it has come in.
 */
#include "features/host/presentation/action_editor/icons/icon_search_dialog_state.h"
#include "features/host/presentation/action_editor/icons/icon_search_dialog_state_parts.h"

#include "support/local_http_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

namespace bruneld {
namespace {

using test::LocalHttpServer;

// Ids count up from 1 in title order: {"Pad", "Stick"} gives /archives/1 with /i/1.png and
// /archives/2 with /i/2.png. Titles go into the alt attribute unescaped, so a title with a single
// quote would break the markup.
QByteArray pageWith(std::initializer_list<const char *> titles)
{
    QByteArray page = "<ul>";
    int n = 0;
    for (const char *title : titles) {
        const QByteArray id = QByteArray::number(++n);
        page += "<li><a href='/archives/" + id + "'><img src='/i/" + id + ".png' alt='" + title + "'></a></li>";
    }
    return page + "</ul>";
}

// Keeps the order of the results, so one comparison checks count, titles and order together.
std::vector<QString> titlesOf(const IconSearchDialogState &state)
{
    std::vector<QString> titles;
    for (const auto &result : state.results())
        titles.push_back(result.title);
    return titles;
}

class IconSearchDialogStateTest : public ::testing::Test
{
protected:
    // Two seconds lie below the five that the waits allow, so a stuck request ends as a failure
    // before a wait gives up.
    IconSearchDialogStateTest() { limits.timeLimit = std::chrono::milliseconds(2000); }

    std::unique_ptr<IconSearchDialogState> makeState(const LocalHttpServer &on)
    {
        return std::make_unique<IconSearchDialogState>(IconSite::fromRoot(on.url(QStringLiteral("/"))), limits);
    }

    // Runs a search to its end.
    static void searchFor(IconSearchDialogState &state, const QString &text)
    {
        state.setSearchText(text);
        state.search();
        // No event loop has turned yet, so the flag must go up inside search() itself. Without
        // this check, the wait below would pass at once for a search that never started.
        EXPECT_TRUE(state.isLoading());
        EXPECT_FALSE(state.buttonsEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state.isLoading(); }, 5000)) << text.toStdString();
    }

    LocalHttpServer server;
    HttpFetchLimits limits;
};

TEST_F(IconSearchDialogStateTest, StartsEmptyWithTheDefaultText)
{
    const auto state = makeState(server);
    EXPECT_EQ(state->searchText(), QStringLiteral("controller"));
    EXPECT_TRUE(state->results().empty());
    EXPECT_FALSE(state->isLoading());
    EXPECT_TRUE(state->buttonsEnabled());
    EXPECT_EQ(state->message(), IconSearchMessage::none);
}

TEST_F(IconSearchDialogStateTest, SearchShowsHitsOrTheNoIconsMessage)
{
    server.route("/?s=pad&lang=en", {.body = pageWith({"Pad", "Stick"})});
    server.route("/?s=nothing&lang=en", {.body = "<p>No results</p>"});
    const auto state = makeState(server);
    QSignalSpy changes(state.get(), &IconSearchDialogState::changed);

    searchFor(*state, QStringLiteral("pad"));
    EXPECT_EQ(titlesOf(*state), (std::vector<QString>{QStringLiteral("Pad"), QStringLiteral("Stick")}));
    // The page holds /i/1.png; the result must hold the full address, with the server's port.
    EXPECT_EQ(state->results().front().imageUrl, server.url(QStringLiteral("/i/1.png")));
    EXPECT_EQ(state->message(), IconSearchMessage::none);
    EXPECT_TRUE(state->buttonsEnabled());
    EXPECT_EQ(changes.count(), 2); // loading, then the results

    // A search that finds nothing replaces the list.
    searchFor(*state, QStringLiteral("nothing"));
    EXPECT_TRUE(state->results().empty());
    EXPECT_EQ(state->message(), IconSearchMessage::noIcons);
}

TEST_F(IconSearchDialogStateTest, FailuresKeepTheOldResults)
{
    // A server of its own, not the fixture's, so that it can be destroyed while the state lives
    // on.
    auto site = std::make_unique<LocalHttpServer>();
    site->route("/?s=pad&lang=en", {.body = pageWith({"Pad"})});
    // The error page holds a proper hit: if the status were ignored, the list would change to
    // "Broken".
    site->route("/?s=broken&lang=en", {.status = 500, .body = pageWith({"Broken"})});
    site->route("/?s=slow&lang=en", {.hang = true});
    limits.timeLimit = std::chrono::milliseconds(200);
    const auto state = makeState(*site);
    const std::vector<QString> pad{QStringLiteral("Pad")};

    // Fills the list first; on an empty one, kept and cleared results would look alike.
    searchFor(*state, QStringLiteral("pad"));
    ASSERT_EQ(titlesOf(*state), pad);

    // An error status and a timeout must look the same to the user: the old hits stay and the same
    // message shows.
    for (const char *text : {"broken", "slow"}) {
        searchFor(*state, QString::fromUtf8(text));
        EXPECT_EQ(titlesOf(*state), pad) << text;
        EXPECT_EQ(state->message(), IconSearchMessage::unreachable) << text;
    }

    // A new search clears the message while it runs.
    state->setSearchText(QStringLiteral("pad"));
    // Started by hand instead of through searchFor, because the message has to be read before the
    // search ends.
    state->search();
    EXPECT_EQ(state->message(), IconSearchMessage::none);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->isLoading(); }, 5000));

    // The server goes away: connection refused.
    site.reset();
    searchFor(*state, QStringLiteral("pad"));
    EXPECT_EQ(titlesOf(*state), pad);
    EXPECT_EQ(state->message(), IconSearchMessage::unreachable);
}

// Both orders of ending are tried: first the older search ends last, then it ends first. Its
// outcome must be dropped either way, be it a failure or a list of hits.
TEST_F(IconSearchDialogStateTest, OnlyTheLatestSearchWrites)
{
    server.route("/?s=slow&lang=en", {.hang = true});
    server.route("/?s=fast&lang=en", {.body = pageWith({"Fast"})});
    const std::vector<QString> fast{QStringLiteral("Fast")};

    // An older search that fails after the newer one ended changes nothing.
    limits.timeLimit = std::chrono::milliseconds(300);
    {
        // The dropped failure changes nothing in the state, so the log line is the sign to wait
        // for.
        test::LogCapture log;
        const auto state = makeState(server);
        state->setSearchText(QStringLiteral("slow"));
        state->search();
        searchFor(*state, QStringLiteral("fast"));
        ASSERT_EQ(titlesOf(*state), fast);
        // The failed search's answer is handed over in the same turn that logs the failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.containsPrefix("[Host] Icon search failed"); }, 5000));
        EXPECT_EQ(titlesOf(*state), fast);
        EXPECT_EQ(state->message(), IconSearchMessage::none);
        EXPECT_FALSE(state->isLoading());
    }

    // An older search that ends first neither writes its hits nor ends the newer one's loading.
    limits.timeLimit = std::chrono::milliseconds(1000);
    {
        // The server still holds the requests of the block above, so the wait counts from here.
        const auto requestsBefore = server.requests().size();
        const auto state = makeState(server);
        state->setSearchText(QStringLiteral("fast"));
        state->search();
        state->setSearchText(QStringLiteral("slow"));
        state->search();
        // Both requests have to be at the server before the marker search below is sent, or that
        // search could be answered ahead of the fast one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == requestsBefore + 2; }, 5000));
        // The fast one was answered before this later search asked: its answer is in first.
        searchFor(*makeState(server), QStringLiteral("fast"));
        EXPECT_TRUE(state->results().empty());
        // The older search's end must not lower the flag that now belongs to the newer one. The
        // longer limit of 1000 ms is there to keep the newer one open up to this point.
        EXPECT_TRUE(state->isLoading());
        // The slow search ends by the time limit. The list is still empty afterwards, so the fast
        // hits were dropped and not merely held back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state->isLoading(); }, 5000));
        EXPECT_TRUE(state->results().empty());
        EXPECT_EQ(state->message(), IconSearchMessage::unreachable);
    }
}

TEST_F(IconSearchDialogStateTest, NothingArrivesAfterClosing)
{
    server.route("/", {.body = pageWith({"Pad"})});
    const auto state = makeState(server);
    QSignalSpy changes(state.get(), &IconSearchDialogState::changed);
    QSignalSpy chosen(state.get(), &IconSearchDialogState::chosen);
    state->search();
    // Closing comes before the event loop has turned. The server still receives the request, so
    // there is an answer that the state has to ignore.
    state->cancel();
    // Asked before this later search, answered before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    searchFor(*makeState(server), QStringLiteral("pad"));
    EXPECT_EQ(changes.count(), 1); // the loading flag only
    EXPECT_TRUE(state->results().empty());
    // Closed for good: no new search, no Use URL.
    state->search();
    state->setSearchText(QStringLiteral("https://example.org/a.png"));
    // Either would say so at once: a search shows its loading flag, an image address closes.
    state->submitCurrentInput();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(IconSearchDialogStateTest, ChoosingAnIconClosesWithItsAddress)
{
    server.route("/", {.body = pageWith({"Pad"})});
    const auto state = makeState(server);
    QSignalSpy chosen(state.get(), &IconSearchDialogState::chosen);
    searchFor(*state, QStringLiteral("pad"));
    state->choose(state->results().front());
    // A second choice, as from a double click, must not emit again. The list has to be still
    // filled after closing, or front() would have nothing to return.
    state->choose(state->results().front());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().toString(), server.url(QStringLiteral("/i/1.png")));
    EXPECT_TRUE(IconSearchDialogStateParts::isClosed(*state));
}

TEST_F(IconSearchDialogStateTest, UseUrl)
{
    server.route("/archives/og", {.body = "<meta property='og:image' content='/i/og.png'>"});
    server.route("/archives/none", {.body = "<p>No picture</p>"});
    server.route("/archives/slow", {.hang = true});
    limits.timeLimit = std::chrono::milliseconds(200);

    const struct
    {
        const char *name;
        QString text;
        QString chosen;            // empty: the dialog stays open
        IconSearchMessage message; // when it stays open
    } rows[] = {
        {"capital extension and query", QStringLiteral("https://example.org/Pad.PNG?x=1"),
         QStringLiteral("https://example.org/Pad.PNG?x=1"), IconSearchMessage::none},
        {"icon page with og:image", server.url(QStringLiteral("/archives/og")), server.url(QStringLiteral("/i/og.png")),
         IconSearchMessage::none},
        {"icon page without a picture", server.url(QStringLiteral("/archives/none")), QString(),
         IconSearchMessage::useUrlHint},
        {"no scheme", QStringLiteral("icooon-mono.com/archives/1"), QString(), IconSearchMessage::useUrlHint},
        {"page off the site", QStringLiteral("https://example.org/archives/1"), QString(),
         IconSearchMessage::useUrlHint},
        {"icon page that never answers", server.url(QStringLiteral("/archives/slow")), QString(),
         IconSearchMessage::unreachable},
    };
    for (const auto &row : rows) {
        const auto state = makeState(server);
        QSignalSpy chosen(state.get(), &IconSearchDialogState::chosen);
        QSignalSpy changes(state.get(), &IconSearchDialogState::changed);
        state->setSearchText(row.text);
        state->submitCurrentInput();
        // Submitting an address does not raise the loading flag, even for a page that must be
        // fetched first.
        EXPECT_FALSE(state->isLoading()) << row.name;
        // Success shows as chosen and a refusal as changed, so either signal ends the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() + changes.count() > 0; }, 5000)) << row.name;
        if (!row.chosen.isEmpty()) {
            ASSERT_EQ(chosen.count(), 1) << row.name;
            EXPECT_EQ(chosen.front().front().toString(), row.chosen) << row.name;
            EXPECT_TRUE(IconSearchDialogStateParts::isClosed(*state)) << row.name;
        } else {
            EXPECT_EQ(chosen.count(), 0) << row.name;
            EXPECT_FALSE(IconSearchDialogStateParts::isClosed(*state)) << row.name;
            // Tells a text that leads to no icon (useUrlHint) from a page that did not answer in
            // time (unreachable).
            EXPECT_EQ(state->message(), row.message) << row.name;
        }
    }

    // An empty text does nothing.
    const auto state = makeState(server);
    QSignalSpy changes(state.get(), &IconSearchDialogState::changed);
    // Blanks count as empty: no hint and no signal, unlike a text that is merely wrong.
    state->setSearchText(QStringLiteral("   "));
    // An empty text would never reach the network: any answer to it would come at once.
    state->submitCurrentInput();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(state->message(), IconSearchMessage::none);
}

// The exact wording in both languages is fixed here, so a changed text needs a changed row. The
// value none maps to an empty text.
TEST(IconSearchMessages, BothLanguages)
{
    const struct
    {
        IconSearchMessage message;
        const char *english;
        const char *japanese;
    } rows[] = {
        {IconSearchMessage::none, "", ""},
        {IconSearchMessage::unreachable, "Could not reach ICOOON MONO right now.",
         "現在 ICOOON MONO に接続できません。"},
        {IconSearchMessage::noIcons, "No icons found. Try another keyword or paste an icon page URL.",
         "アイコンが見つかりませんでした。別のキーワードで検索するか、アイコンページの URL "
         "を貼り付けてください。"},
        {IconSearchMessage::useUrlHint, "Enter a direct image URL or an ICOOON MONO page URL.",
         "画像 URL または ICOOON MONO のページ URL を入力してください。"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(iconSearchMessageText(AppStrings(AppLanguage::english), row.message), QString::fromUtf8(row.english));
        EXPECT_EQ(iconSearchMessageText(AppStrings(AppLanguage::japanese), row.message),
                  QString::fromUtf8(row.japanese));
    }
}

} // namespace
} // namespace bruneld
