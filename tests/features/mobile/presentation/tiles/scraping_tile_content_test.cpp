/*
 * Drives a scraping tile against a local HTTP server and a manual clock, and checks when it
 * fetches, what it shows and what it keeps. A test sets a route, shows a payload through the
 * fixture, waits for the loading flag to fall and reads the tile through its parts struct. Timers
 * move with timers.advance(), while network answers need the real event loop, so the two kinds of
 * waiting are kept apart. Routes marked hold keep their answer back until releaseHeld(), which
 * lets a test act in the middle of a fetch.
 */
#include "features/mobile/presentation/tiles/scraping_tile_content.h"
#include "features/mobile/presentation/tiles/scraping_tile_content_parts.h"

#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/tiles/rive_file_preview.h"
#include "features/mobile/view_models/phone_scraping_view.h"

#include "features/mobile/presentation/deck/action_card_parts.h"
#include "features/mobile/presentation/tiles/tile_fixture.h"
#include "support/local_http_server.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <optional>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using Showing = ScrapingTileContent::Showing;

// Numbers the tiles from 1, so cardsPage(2) gives "Card 1" and "Card 2". The alt text is what a
// test reads back as the value of the card on show.
QByteArray cardsPage(int count)
{
    QByteArray page = "<html><body><section>";
    for (int i = 1; i <= count; ++i)
        page += "<div class='tile'><img src='/i" + QByteArray::number(i) + ".png' alt='Card " + QByteArray::number(i)
                + "'></div>";
    return page + "</section></body></html>";
}

// Keeps the server, the tile and its last inputs as members, so a test can change one of them and
// pass the others on as they were. The deck panel is the tile's parent and deletes it, unless a
// test does so first. The server is destroyed before the panel, since members of this class go
// before those of its base.
class ScrapingTileContentTest : public TileTest
{
protected:
    ScrapingTileContentTest()
    {
        server.emplace();
        server->route("/value", {.body = "<html><body><p id='v'> 42 </p></body></html>"});
        server->route("/empty", {.body = "<html><body><p id='v'> </p></body></html>"});
        server->route("/cards", {.body = cardsPage(5)});
    }

    // The refresh period is in seconds; 0 means none, so the tile then fetches when first shown,
    // on a change of settings or on a tap.
    Json textPayload(const char *path, int refresh = 0) const
    {
        return {{"url", server->url(QString::fromLatin1(path)).toStdString()},
                {"selector", "#v"},
                {"refreshSeconds", refresh}};
    }
    // The selector finds the element around the cards, and itemSelector the single cards, as
    // cardsPage() lays them out.
    Json cardsPayload(const char *path, int refresh = 0) const
    {
        return {{"url", server->url(QString::fromLatin1(path)).toStdString()},
                {"selector", "section"},
                {"itemSelector", ".tile"},
                {"displayMode", "cards"},
                {"refreshSeconds", refresh}};
    }

    // The inputs are set before the panel is shown, as the tile fetches nothing while off screen.
    // A second call leaves the earlier tile in the panel and points content at the new one.
    ScrapingTileContent &show(const Json &payload)
    {
        content = new ScrapingTileContent(scope, images, deckPanel.get());
        content->setGeometry(0, 0, 200, 150);
        given = preview("scraping", payload, "Weather");
        content->setInputs(given, Qt::cyan, tick);
        content->show();
        deckPanel->show();
        return *content;
    }
    // What the owning tile does on a tap.
    void tapTile() { content->setInputs(given, Qt::cyan, ++tick); }
    // Leaves the tick alone, so the tile sees new settings and not a tap.
    void change(const Json &payload)
    {
        given.payload = payload;
        content->setInputs(given, Qt::cyan, tick);
    }
    // Returns at once for a tile that is not loading, so the fetch must have begun before the
    // call. That holds after show(), tapTile() or change() on a visible tile, because they raise
    // the flag before they return. False means that the wait timed out.
    bool settled() const
    {
        return settleUntil([this] { return !content->isLoading(); });
    }
    // Counts everything the server was asked for, card pictures included. It must not be called
    // after server.reset().
    qsizetype requests() const { return server->requests().size(); }

    // Optional so that a test can take the server away and make the next request fail.
    std::optional<LocalHttpServer> server;
    ScrapingTileContent *content = nullptr;
    ActionButtonPreview given;
    int tick = 0;
};

TEST_F(ScrapingTileContentTest, WithoutAnAddressAndASelectorNothingIsFetched)
{
    Json noSelector = textPayload("/value");
    noSelector.erase("selector");
    Json noUrl = cardsPayload("/cards");
    // An address of nothing but blanks counts as missing.
    noUrl["url"] = "  ";
    for (const Json &payload : {noSelector, noUrl}) {
        ScrapingTileContent &face = show(payload);
        EXPECT_EQ(ScrapingTileContentParts::showing(face), Showing::icon);
        EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("Set URL and selector"));
        tapTile();
        EXPECT_FALSE(face.isLoading()) << "a fetch begins at once";
        EXPECT_EQ(requests(), 0);
        EXPECT_FALSE(ScrapingTileContentParts::hasRefreshTimer(face));
    }
    // Given both, it fetches at once.
    change(textPayload("/value"));
    // No event loop has run since change(), so the text and the spinner come from that call
    // itself.
    EXPECT_EQ(ScrapingTileContentParts::statusText(*content), QStringLiteral("Fetching..."));
    EXPECT_EQ(ScrapingTileContentParts::showing(*content), Showing::spinner);
    ASSERT_TRUE(settled());
    // The page has blanks around the number; the tile keeps the trimmed text.
    EXPECT_EQ(ScrapingTileContentParts::value(*content), QStringLiteral("42"));
    EXPECT_EQ(ScrapingTileContentParts::showing(*content), Showing::value);
}

TEST_F(ScrapingTileContentTest, WithoutAPeriodItFetchesOnceThenOnTaps)
{
    // Takes the place of the fixture's route, so the first fetch stays open until releaseHeld().
    server->route("/value", {.body = "<p id='v'>42</p>", .hold = true});
    ScrapingTileContent &face = show(textPayload("/value", 0));
    EXPECT_FALSE(ScrapingTileContentParts::hasRefreshTimer(face));
    ASSERT_TRUE(settleUntil([&] { return requests() == 1; }));
    // Two quick taps while the fetch runs ask for nothing more.
    tapTile();
    tapTile();
    // Taps reach the loop at once; one that asked for more shows in the counts after the release.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests(), 1);
    server->releaseHeld();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("Tap to refresh"));
    // A whole day passes without a fetch, so no timer other than the refresh timer asks for one
    // either.
    timers.advance(24h);
    EXPECT_FALSE(face.isLoading()) << "the clock runs its timers inside advance()";
    EXPECT_EQ(requests(), 1);
    tapTile();
    ASSERT_TRUE(settleUntil([&] { return requests() == 2; }));
}

// The period runs from the start of the fetch, with ticks at 30 s and 60 s. The first falls into
// the running fetch and is dropped, not saved for later. The answer comes at 40 s, 19 s more make
// 59 s with still one request, and the last second brings the tick at 60 s.
TEST_F(ScrapingTileContentTest, ATickDuringALongFetchIsDropped)
{
    server->route("/value", {.body = "<p id='v'>42</p>", .hold = true});
    ScrapingTileContent &face = show(textPayload("/value", 30));
    ASSERT_TRUE(ScrapingTileContentParts::hasRefreshTimer(face));
    ASSERT_TRUE(settleUntil([&] { return requests() == 1; }));
    timers.advance(30s);
    // The tick reached the loop inside advance(); a fetch it let through shows after the release.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests(), 1);
    timers.advance(10s); // the fetch takes 40 s
    server->releaseHeld();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("Auto refresh every 30s"));
    timers.advance(19s);
    EXPECT_FALSE(face.isLoading()) << "the clock runs its timers inside advance()";
    EXPECT_EQ(requests(), 1);
    timers.advance(1s);
    EXPECT_TRUE(settleUntil([&] { return requests() == 2; }));
}

TEST_F(ScrapingTileContentTest, OffScreenItFetchesAndTurnsNothingAndCatchesUpWhenBack)
{
    // The pages fetched, not the card pictures the tile loads.
    const auto pages = [&] {
        const QList<QByteArray> &heads = server->requests();
        // Card pictures are asked for as /i1.png and so on, so these prefixes leave them out.
        return std::count_if(heads.begin(), heads.end(), [](const QByteArray &head) {
            return head.startsWith("GET /cards") || head.startsWith("GET /value");
        });
    };
    ScrapingTileContent &face = show(cardsPayload("/cards", 30));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(ScrapingTileContentParts::hasRefreshTimer(face));
    ASSERT_TRUE(ScrapingTileContentParts::hasRotationTimer(face));
    deckPanel->hide();
    EXPECT_FALSE(ScrapingTileContentParts::hasRefreshTimer(face));
    EXPECT_FALSE(ScrapingTileContentParts::hasRotationTimer(face));
    // The clock is shared by everything in the scope, so zero means that the tile's timers are
    // gone and not just ignored when they fire.
    EXPECT_EQ(timers.activeTimerCount(), 0);
    const int index = face.cardIndex();
    // Five minutes would hold ten refresh periods of 30 s and many card turns.
    timers.advance(5min);
    EXPECT_FALSE(face.isLoading()) << "the clock runs its timers inside advance()";
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(face.cardIndex(), index);
    deckPanel->show();
    // One fetch makes up for all the missed periods; the count is still 2 when it is checked again
    // below.
    ASSERT_TRUE(settleUntil([&] { return pages() == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(ScrapingTileContentParts::hasRefreshTimer(face));
    EXPECT_TRUE(ScrapingTileContentParts::hasRotationTimer(face));
    // A change of settings while off screen waits for the screen too.
    deckPanel->hide();
    change(textPayload("/value", 30));
    EXPECT_FALSE(face.isLoading()) << "a fetch begins at once";
    EXPECT_EQ(pages(), 2);
    deckPanel->show();
    // The count goes from 2 to 3: the change made while hidden is fetched once the panel is back.
    ASSERT_TRUE(settleUntil([&] { return pages() == 3; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::value(face), QStringLiteral("42"));
}

TEST_F(ScrapingTileContentTest, CardsRotateAndKeepTheirIndexInRange)
{
    ScrapingTileContent &face = show(cardsPayload("/cards"));
    ASSERT_TRUE(settled());
    ASSERT_EQ(ScrapingTileContentParts::cards(face).size(), 5u);
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("5 cards loaded"));
    EXPECT_EQ(ScrapingTileContentParts::value(face), QStringLiteral("Card 1"));
    EXPECT_TRUE(ScrapingTileContentParts::hasRotationTimer(face));
    timers.advance(12s);
    // The index starts at 0 and has moved three cards in 12 s. It counts from 0, while the
    // position text and the badge count from 1, hence "4/5" and "4".
    EXPECT_EQ(face.cardIndex(), 3);
    EXPECT_EQ(ScrapingTileContentParts::positionText(face), QStringLiteral("4/5"));
    EXPECT_EQ(face.badgeText(), QStringLiteral("4"));

    server->route("/cards", {.body = cardsPage(2)});
    tapTile();
    ASSERT_TRUE(settled());
    // Index 3 is out of range for two cards and becomes 1, the last of them. Without this the tile
    // would read past the end of its cards.
    EXPECT_EQ(face.cardIndex(), 1);
    EXPECT_EQ(ScrapingTileContentParts::positionText(face), QStringLiteral("2/2"));

    // One card: no rotation, no position, the badge falls back to its position.
    server->route("/cards", {.body = cardsPage(1)});
    tapTile();
    ASSERT_TRUE(settled());
    EXPECT_EQ(face.cardIndex(), 0);
    EXPECT_FALSE(ScrapingTileContentParts::hasRotationTimer(face));
    EXPECT_EQ(ScrapingTileContentParts::positionText(face), QString());
    EXPECT_EQ(face.badgeText(), QStringLiteral("1"));
    EXPECT_EQ(ScrapingTileContentParts::showing(face), Showing::card);

    // None: cleared, with the failure text.
    server->route("/cards", {.body = "<html><body><p>nothing</p></body></html>"});
    tapTile();
    ASSERT_TRUE(settled());
    // A text value outlives a page without a match, as the next test shows, but cards do not: the
    // old ones are dropped.
    EXPECT_TRUE(ScrapingTileContentParts::cards(face).empty());
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("No cards found"));
    EXPECT_EQ(ScrapingTileContentParts::showing(face), Showing::icon);
}

TEST_F(ScrapingTileContentTest, FailuresKeepTheLastResult)
{
    ScrapingTileContent &face = show(textPayload("/value"));
    ASSERT_TRUE(settled());
    server->route("/value", {.body = "<p id='other'>x</p>"});
    tapTile();
    ASSERT_TRUE(settled());
    // The page arrived but has no element with the id "v". The error says so, while the status
    // text speaks of the value that is still on show.
    EXPECT_EQ(ScrapingTileContentParts::error(face), std::optional<QString>(QStringLiteral("Element not found")));
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("Showing last result"));
    EXPECT_EQ(ScrapingTileContentParts::value(face), QStringLiteral("42"));

    // The server goes away: the request fails, the value stays.
    server.reset();
    tapTile();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::error(face), std::optional<QString>(QStringLiteral("Update failed")));
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("Showing last result"));
    EXPECT_EQ(ScrapingTileContentParts::showing(face), Showing::value);
}

// Takes one tile through its status texts in turn. The order matters at the end: a value must have
// been fetched before the server goes, or there would be no last result to show.
TEST_F(ScrapingTileContentTest, InJapanese)
{
    settings.setLanguage(AppLanguage::japanese);
    // This page does have the element, but with just a blank in it, which counts as not found.
    ScrapingTileContent &face = show(textPayload("/empty"));
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("取得中..."));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("要素が見つかりません"));
    // The page at /value has no section element, so the search for cards finds none.
    change(cardsPayload("/value"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("カードが見つかりません"));
    change(textPayload("/value", 45));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("45秒ごとに更新"));
    server.reset();
    tapTile();
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("前回結果を表示中"));
}

TEST_F(ScrapingTileContentTest, OnlyTheFetchConfigurationRestartsTheLoop)
{
    ScrapingTileContent &face = show(textPayload("/value", 30));
    ASSERT_TRUE(settled());
    ASSERT_EQ(requests(), 1);
    timers.advance(20s);
    // Label and colour: nothing fetched, the period goes on.
    given.label = "Renamed";
    given.color = 0xFFFF0000;
    // The tick is the same as before, so a fetch here could come from the new label or colour
    // alone.
    content->setInputs(given, Qt::red, tick);
    EXPECT_FALSE(face.isLoading()) << "a fetch begins at once";
    EXPECT_EQ(requests(), 1);
    // These 10 s and the 20 s before the renaming make up one period of 30 s. Had the renaming
    // restarted it, the next fetch would be due only at 50 s.
    timers.advance(10s);
    ASSERT_TRUE(settleUntil([&] { return requests() == 2; }));
    ASSERT_TRUE(settled());

    // The display mode: fetched at once, the period starts over.
    Json cards = textPayload("/value", 30);
    // Set through change(), which keeps the tick, so the third request comes from the new
    // configuration and not from a tap.
    cards["displayMode"] = "cards";
    cards["selector"] = "body";
    change(cards);
    ASSERT_TRUE(settleUntil([&] { return requests() == 3; }));
    ASSERT_TRUE(settled());
    timers.advance(29s);
    EXPECT_FALSE(face.isLoading()) << "the clock runs its timers inside advance()";
    EXPECT_EQ(requests(), 3);
    EXPECT_EQ(face.cardIndex(), 0);
}

TEST_F(ScrapingTileContentTest, AChangeDuringAFetchDropsItsResultAndFetchesTheNewOne)
{
    server->route("/old", {.body = "<p id='v'>old</p>", .hold = true});
    server->route("/new", {.body = "<p id='v'>new</p>"});
    ScrapingTileContent &face = show(textPayload("/old"));
    ASSERT_TRUE(settleUntil([&] { return requests() == 1; }));
    change(textPayload("/new"));
    EXPECT_EQ(ScrapingTileContentParts::statusText(face), QStringLiteral("Fetching..."));
    // Only the server would see a second fetch, and the first one's answer is held.
    QTest::qWait(50);
    EXPECT_EQ(requests(), 1) << "never two fetches at a time";
    // The new fetch waits for the running one to end, so the old answer has to come in before /new
    // is asked for. Its text "old" is thrown away.
    server->releaseHeld();
    ASSERT_TRUE(settleUntil([&] { return requests() == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::value(face), QStringLiteral("new"));
}

TEST_F(ScrapingTileContentTest, ARemovedTileDropsItsResult)
{
    server->route("/value", {.body = "<p id='v'>42</p>", .hold = true});
    show(textPayload("/value", 30));
    ASSERT_TRUE(settleUntil([&] { return requests() == 1; }));
    // The fetch is still open here. The panel forgets a deleted child, so the tile is not deleted
    // a second time, but content must not be used from here on.
    delete content;
    EXPECT_EQ(timers.activeTimerCount(), 0);
    // The answer now arrives for a tile that is gone; the test passes if nothing touches the
    // deleted object.
    server->releaseHeld();
    // The dropped answer leaves no sign of its coming: time is all there is to give it.
    QTest::qWait(100);
}

TEST_F(ScrapingTileContentTest, TheActionTileShowsItAndFetchesAgainOnATap)
{
    ActionCard tile(context, deckPanel.get());
    tile.setGeometry(0, 0, 180, 180);
    tile.setPreview(preview("scraping", textPayload("/value")));
    deckPanel->show();
    // Points the fixture's member at the face inside the card, since settled() reads that member.
    content = scrapingFaceOf(&tile);
    ASSERT_TRUE(content);
    // The value ends above the label the tile draws under it.
    ASSERT_EQ(ActionCardParts::face(tile).labelLines, 1);
    EXPECT_LT(content->geometry().bottom(), 3 + ActionCardParts::face(tile).label.top());
    EXPECT_GT(content->height(), 100);
    ASSERT_TRUE(settled());
    EXPECT_EQ(ScrapingTileContentParts::value(*content), QStringLiteral("42"));
    // A real click on the card, in place of tapTile(), checks that the card itself passes a tap on
    // to its face.
    QTest::mouseClick(&tile, Qt::LeftButton, {}, tile.rect().center());
    EXPECT_TRUE(settleUntil([&] { return requests() == 2; })) << "the tap fetches again";

    // Another kind with a Rive file: the animation preview in its place.
    ActionButtonPreview animated = preview("keystroke", Json::object());
    // No such file is ever written to the folder, so the preview ends on its fallback icon.
    animated.rivePath = folder.filePath(QStringLiteral("none.riv")).toStdString();
    tile.setPreview(animated);
    // The card has given up its scraping face, so content is not read again after this.
    EXPECT_FALSE(scrapingFaceOf(&tile));
    ASSERT_TRUE(riveFaceOf(&tile));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RiveFilePreviewParts::showsFallbackIcon(*riveFaceOf(&tile)); }, 3000));
}

// Calls the status text function directly, without a tile, server or clock. Each row is checked in
// both languages; the last argument is true for Japanese.
TEST(PhoneScrapingStatusTest, IdleRowsWaitForTaps)
{
    const ScrapingTileSettings manual{.url = "http://a.test", .selector = "#v", .refreshSeconds = 0};
    struct Case
    {
        const char *name;
        ScrapingStatusInputs inputs;
        bool hasLastUpdate;
        const char16_t *english;
        const char16_t *japanese;
    };
    // The loading row also has an earlier update and still gives "Fetching...", so loading
    // outranks the text that asks for a tap.
    const Case cases[] = {
        {"not configured", {.settings = {}}, false, u"Set URL and selector", u"URL と selector を設定"},
        {"before the first result", {.settings = manual}, false, u"Ready to fetch", u"取得待機中"},
        {"after a result", {.settings = manual, .hasValue = true}, true, u"Tap to refresh", u"タップで更新"},
        {"loading", {.settings = manual, .loading = true}, true, u"Fetching...", u"取得中..."},
        {"periodic",
         {.settings = {.url = "u", .selector = "s", .refreshSeconds = 30}},
         true,
         u"Auto refresh every 30s",
         u"30秒ごとに更新"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(phoneScrapingStatusText(row.inputs, row.hasLastUpdate, false), QString::fromUtf16(row.english));
        EXPECT_EQ(phoneScrapingStatusText(row.inputs, row.hasLastUpdate, true), QString::fromUtf16(row.japanese));
    }
    // The phone compares the address and selector as written.
    EXPECT_FALSE(PhoneScrapingConfig::of(Json{{"url", "a"}}) == PhoneScrapingConfig::of(Json{{"url", "a "}}));
    // The label takes no part in the comparison, which is why renaming a tile does not make it
    // fetch.
    EXPECT_TRUE(PhoneScrapingConfig::of(Json{{"url", "a"}, {"label", "x"}})
                == PhoneScrapingConfig::of(Json{{"url", "a"}}));
}

} // namespace
} // namespace bruneld::test
