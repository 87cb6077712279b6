// The scraping tile against a web server on 127.0.0.1: when it fetches, what it keeps, how its
// cards rotate, and where card pictures may come from.

#include "features/host/presentation/live_tiles/scraping_tile.h"
#include "features/host/presentation/live_tiles/scraping_tile_parts.h"

#include "features/host/presentation/live_tiles/live_tile_fixture.h"
#include "features/host/presentation/tile_fixtures.h"
#include "support/local_http_server.h"

#include <QImage>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Builds a page of count tiles numbered from 1. imageBase goes straight in front of the number and
// ".png", so the default gives /i1.png with the alt text "Card 1". With count 0 the section is
// there but empty.
QByteArray cardsPage(int count, const QByteArray &imageBase = "/i")
{
    QByteArray page = "<html><body><section>";
    for (int i = 1; i <= count; ++i)
        page += "<div class='tile'><img src='" + imageBase + QByteArray::number(i) + ".png' alt='Card "
                + QByteArray::number(i) + "'></div>";
    return page + "</section></body></html>";
}

// Keeps one local server for the whole test and builds tiles whose payloads point at it. The
// common routes are set in the constructor, so a test adds only the pages special to it. A test
// that has to take a server away makes a second one, because this one lives as long as the
// fixture.
class ScrapingTileTest : public LiveTileTest
{
protected:
    ScrapingTileTest()
    {
        // The blanks around the number matter: the tests expect "1,234" without them.
        server.route("/price", {.body = "<html><body><div class='price'> 1,234 </div></body></html>"});
        // The selector does match here, but the element holds only blanks, which the tile is
        // expected to report as not found.
        server.route("/empty", {.body = "<html><body><div class='price'>  </div></body></html>"});
        // A request to this route stays open, which holds a tile in its fetching state for as long
        // as the server lives.
        server.route("/hang", {.hang = true});
    }

    // Wraps a payload in a scraping action whose id, icon and accent stay the same. The label is a
    // parameter of its own so that a test can change it while the payload, and with it the
    // settings for the fetch, stays equal.
    LiveTileInputs inputs(Json payload, std::string label = "Price")
    {
        return {.action = {.id = "scrape",
                           .label = std::move(label),
                           .kind = ActionKind::scraping,
                           .iconCodePoint = 0xE8B6,
                           .payload = std::move(payload)},
                .accent = QColor(0x00, 0xA7, 0xA0)};
    }
    // Leaves displayMode out, which gives the text mode. A refresh of 0 means one fetch on opening
    // and no timer.
    Json textPayload(const char *path, int refresh = 0)
    {
        return {{"url", server.url(QString::fromLatin1(path)).toStdString()},
                {"selector", ".price"},
                {"refreshSeconds", refresh}};
    }
    // The selector picks the container and itemSelector the cards inside it, matching the way
    // cardsPage nests its .tile elements in a section.
    Json cardsPayload(const char *path, int refresh = 0)
    {
        return {{"url", server.url(QString::fromLatin1(path)).toStdString()},
                {"selector", "section"},
                {"itemSelector", ".tile"},
                {"displayMode", "cards"},
                {"refreshSeconds", refresh}};
    }
    // The default size has room for a value or a card; at 18 x 18 the tile falls back to its icon
    // alone.
    ScrapingTile *tile(const LiveTileInputs &given, QSize size = {200, 160})
    {
        return makeTile<ScrapingTile>(LiveTileKind::scraping, given, size);
    }
    // Waits up to five seconds for the fetch to end. It tells only that no fetch is running, not
    // that one took place or succeeded, so the tests go on to check the value, the error or the
    // request count.
    bool settled(ScrapingTile *scraping)
    {
        return waitUntil([&] { return !ScrapingTileParts::isFetching(*scraping); }, 5000);
    }
    // Counts over every path and every tile of the test that uses the shared server. Fetches from
    // a test's second server are not in it.
    int requests() const { return int(server.requests().size()); }

    LocalHttpServer server;
};

TEST_F(ScrapingTileTest, UnconfiguredFetchesNothingAndStartsNoTimer)
{
    // The URL and a period are given and only the selector is missing, so one missing setting is
    // enough to stop both the fetch and the timer.
    ScrapingTile *scraping = tile(inputs({{"url", server.url("/price").toStdString()}, {"refreshSeconds", 30}}));
    ASSERT_TRUE(scraping);
    EXPECT_TRUE(scraping->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Set URL and selector"));
    EXPECT_FALSE(ScrapingTileParts::hasRefreshTimer(*scraping));
    EXPECT_FALSE(ScrapingTileParts::isFetching(*scraping));
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::icon);
    // Sixty seconds would hold two ticks of the 30 second period, had a timer been started.
    timers.advance(60s);
    settleEvents();
    ASSERT_TRUE(settled(scraping)) << "a fetch that started has reached the server";
    EXPECT_EQ(requests(), 0);
}

TEST_F(ScrapingTileTest, PeriodZeroFetchesOnceOnOpen)
{
    ScrapingTile *scraping = tile(inputs(textPayload("/price")));
    ASSERT_TRUE(scraping);
    // The fetching state has to be checked before settled() waits it out, since afterwards the
    // tile shows the value.
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Fetching..."));
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::spinner);
    ASSERT_TRUE(settled(scraping));
    EXPECT_EQ(ScrapingTileParts::value(*scraping), QStringLiteral("1,234"));
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::value);
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Fetched on open"));
    EXPECT_FALSE(ScrapingTileParts::hasRefreshTimer(*scraping));
    // With a period of 0 no length of time on the clock may bring a second request.
    timers.advance(120s);
    settleEvents();
    ASSERT_TRUE(settled(scraping)) << "a fetch that started has reached the server";
    EXPECT_EQ(requests(), 1);

    // A new label or accent is no new setting: nothing is fetched again.
    LiveTileInputs relabelled = inputs(textPayload("/price"), "Stock");
    relabelled.accent = Qt::red;
    scraping->setInputs(relabelled);
    settleEvents();
    ASSERT_TRUE(settled(scraping)) << "a fetch that started has reached the server";
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(ScrapingTileParts::value(*scraping), QStringLiteral("1,234"));
}

// The clock is moved by hand but the fetches run over real TCP, so each advance is followed by a
// wait for the request it should cause.
TEST_F(ScrapingTileTest, APeriodRefreshesOnTheClockAndSkipsTicksDuringAFetch)
{
    ScrapingTile *scraping = tile(inputs(textPayload("/price", 30)));
    ASSERT_TRUE(scraping);
    ASSERT_TRUE(settled(scraping));
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Auto refresh every 30s"));
    // The switch of language alone changes the text; no fetch happens between the two checks.
    settings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("30秒ごとに更新"));
    // The first request came on opening, so this tick makes the second.
    timers.advance(30s);
    ASSERT_TRUE(waitUntil([&] { return requests() == 2; }));
    ASSERT_TRUE(settled(scraping));

    // Opening this tile makes the third request, which then stays unanswered for the rest of the
    // test.
    ScrapingTile *hanging = tile(inputs(textPayload("/hang", 30)));
    ASSERT_TRUE(hanging);
    ASSERT_TRUE(waitUntil([&] { return requests() == 3; }));
    // Two ticks of both tiles: the hanging one's are skipped.
    for (int tick = 0; tick < 2; ++tick) {
        // Each tick adds one request, from the price tile alone: the first makes 4, the second 5.
        timers.advance(30s);
        ASSERT_TRUE(waitUntil([&] { return requests() == 4 + tick; }));
        // The price tile has to be done before the next tick. Still fetching, it would skip that
        // tick as well and the count would stop short.
        ASSERT_TRUE(settled(scraping));
    }
    // A skipped tick shows nowhere here: a fetch it started would be a request coming over TCP
    // from Qt's network thread, so the server is given a quiet while to see none.
    QTest::qWait(100);
    EXPECT_EQ(requests(), 5);
    EXPECT_TRUE(ScrapingTileParts::isFetching(*hanging));
    EXPECT_EQ(ScrapingTileParts::statusText(*hanging), QStringLiteral("取得中..."));
}

TEST_F(ScrapingTileTest, ASettingsChangeDuringAFetchDropsItsResultAndFetchesAnew)
{
    // A server of its own lets the test end the hanging fetch by destroying it, and leaves
    // requests() counting only fetches made with the new settings.
    auto slow = std::make_unique<LocalHttpServer>();
    slow->route("/hang", {.hang = true});
    ScrapingTile *scraping =
        tile(inputs({{"url", slow->url("/hang").toStdString()}, {"selector", ".price"}, {"refreshSeconds", 0}}));
    ASSERT_TRUE(scraping);
    ASSERT_TRUE(waitUntil([&] { return slow->requests().size() == 1; }));

    // The new settings arrive while the old fetch is open. They may not start a fetch yet, but
    // they must not be lost either: the fetch for them follows when the old one ends.
    scraping->setInputs(inputs(textPayload("/price")));
    // A second fetch would be a request coming over TCP from Qt's network thread, with no sign on
    // this side: the server is given a quiet while to see none.
    QTest::qWait(50);
    EXPECT_EQ(requests(), 0) << "never two fetches at a time";
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Fetching..."));

    // The old fetch ends (its server goes away): its failure belongs to the old settings.
    slow.reset();
    // The shared server sees its first request only now, after the old fetch has failed.
    ASSERT_TRUE(waitUntil([&] { return requests() == 1; }));
    ASSERT_TRUE(settled(scraping));
    EXPECT_EQ(ScrapingTileParts::value(*scraping), QStringLiteral("1,234"));
    // The failure of the old fetch must leave no error behind on the tile with its new settings.
    EXPECT_FALSE(ScrapingTileParts::error(*scraping));
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Fetched on open"));
}

TEST_F(ScrapingTileTest, AFailureAfterASuccessKeepsTheLastResult)
{
    // The first fetch needs a working server and the second a missing one, so the test owns one
    // that it can destroy between the two.
    auto own = std::make_unique<LocalHttpServer>();
    own->route("/price", {.body = "<div class='price'>42</div>"});
    ScrapingTile *scraping =
        tile(inputs({{"url", own->url("/price").toStdString()}, {"selector", ".price"}, {"refreshSeconds", 30}}));
    ASSERT_TRUE(scraping);
    ASSERT_TRUE(settled(scraping));
    EXPECT_EQ(ScrapingTileParts::value(*scraping), QStringLiteral("42"));
    own.reset();
    timers.advance(30s);
    // Waits for the error itself, which appears once the failed fetch has come back.
    ASSERT_TRUE(waitUntil([&] { return ScrapingTileParts::error(*scraping).has_value(); }));
    EXPECT_EQ(ScrapingTileParts::error(*scraping), QStringLiteral("Update failed"));
    // The value and the error stand side by side: a failed refresh sets the error and leaves the
    // value alone, and the status text tells the user that the number is an old one.
    EXPECT_EQ(ScrapingTileParts::value(*scraping), QStringLiteral("42"));
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Showing last result"));
}

TEST_F(ScrapingTileTest, NothingFoundKeepsTheValueInTextMode)
{
    ScrapingTile *scraping = tile(inputs(textPayload("/empty")));
    ASSERT_TRUE(scraping);
    ASSERT_TRUE(settled(scraping));
    // The tile has had no value yet, so the error itself serves as the status text and the icon
    // stands where the value would.
    EXPECT_EQ(ScrapingTileParts::error(*scraping), QStringLiteral("Element not found"));
    EXPECT_EQ(ScrapingTileParts::statusText(*scraping), QStringLiteral("Element not found"));
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::icon);
}

TEST_F(ScrapingTileTest, CardsRotateEveryFourSecondsWithACounter)
{
    server.route("/one", {.body = cardsPage(1)});
    server.route("/five", {.body = cardsPage(5)});
    ScrapingTile *single = tile(inputs(cardsPayload("/one")));
    ASSERT_TRUE(single);
    ASSERT_TRUE(settled(single));
    ASSERT_EQ(ScrapingTileParts::cards(*single).size(), 1u);
    EXPECT_EQ(single->cardIndex(), 0) << "one card: no counter (scrapingCardCounter's own test)";
    EXPECT_EQ(single->badgeText(), QStringLiteral("1"));
    // With one card there is nothing to rotate to, so no timer may run.
    EXPECT_FALSE(ScrapingTileParts::hasRotationTimer(*single));
    // In cards mode the value is the title of the card, here taken from the picture's alt text.
    EXPECT_EQ(ScrapingTileParts::value(*single), QStringLiteral("Card 1"));
    EXPECT_EQ(ScrapingTileParts::statusText(*single), QStringLiteral("1 cards loaded"));
    delete single;

    ScrapingTile *scraping = tile(inputs(cardsPayload("/five", 30)));
    ASSERT_TRUE(scraping);
    ASSERT_TRUE(settled(scraping));
    ASSERT_EQ(ScrapingTileParts::cards(*scraping).size(), 5u);
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::card);
    // The counter reads the card on show: scrapingCardCounter(cardIndex, 5).
    std::vector<int> shown{scraping->cardIndex()};
    // Five steps of four seconds for five cards: the last one has to wrap from index 4 back to 0.
    for (int i = 0; i < 5; ++i) {
        timers.advance(4s);
        shown.push_back(scraping->cardIndex());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 0}));

    // Index 3 of 5, then a fetch with two cards: 3 mod 2.
    timers.advance(4s);
    timers.advance(4s);
    timers.advance(4s);
    ASSERT_EQ(scraping->cardIndex(), 3);
    server.route("/five", {.body = cardsPage(2)});
    timers.advance(30s - 12s - 20s);
    ASSERT_TRUE(waitUntil([&] { return ScrapingTileParts::cards(*scraping).size() == 2; }));
    EXPECT_EQ(scraping->cardIndex() % 2, 1);
}

TEST_F(ScrapingTileTest, NoCardsClearsTheCards)
{
    // Neither the section nor a .tile is on this page, so the container and the cards are both
    // missing.
    server.route("/none", {.body = "<html><body><p>nothing here</p></body></html>"});
    ScrapingTile *scraping = tile(inputs(cardsPayload("/none")));
    ASSERT_TRUE(scraping);
    ASSERT_TRUE(settled(scraping));
    // Cards mode has its own error text; text mode says "Element not found".
    EXPECT_EQ(ScrapingTileParts::error(*scraping), QStringLiteral("No cards found"));
    EXPECT_EQ(ScrapingTileParts::value(*scraping), QString());
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::icon);
}

TEST_F(ScrapingTileTest, ATinyTileShowsOnlyTheIconAndStillFetches)
{
    ScrapingTile *scraping = tile(inputs(textPayload("/price")), {18, 18});
    ASSERT_TRUE(scraping);
    // The size decides before the state does: even during the first fetch no spinner shows.
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::iconOnly);
    ASSERT_TRUE(settled(scraping));
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(ScrapingTileParts::value(*scraping), QStringLiteral("1,234"));
    // The value has arrived by now, yet it must not push its way into a tile this small.
    EXPECT_EQ(ScrapingTileParts::showing(*scraping), ScrapingTile::Showing::iconOnly);
}

TEST_F(ScrapingTileTest, CardPicturesLoadOverTheWebOnly)
{
    QImage square(8, 8, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    square.fill(Qt::red);
    // The path has to match the first picture that cardsPage asks for by default.
    server.route("/i1.png", {.body = pngBytes(square), .contentType = "image/png"});
    server.route("/web", {.body = cardsPage(1)});
    server.route("/local", {.body = cardsPage(1, "file:///etc/passwd?")});

    ScrapingTile *web = tile(inputs(cardsPayload("/web")));
    ASSERT_TRUE(web);
    ASSERT_TRUE(settled(web));
    // The picture is loaded after the page has been read, so the end of the page's fetch is not
    // enough and it gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return ScrapingTileParts::showsCardPicture(*web); }));
    delete web;

    ScrapingTile *local = tile(inputs(cardsPayload("/local")));
    ASSERT_TRUE(local);
    ASSERT_TRUE(settled(local));
    ASSERT_EQ(ScrapingTileParts::cards(*local).size(), 1u);
    // Makes sure the file address came through the parsing. Had it been dropped there, the last
    // check would pass merely because the card had no picture to load.
    ASSERT_TRUE(QString::fromStdString(ScrapingTileParts::cards(*local).front().imageUrl).startsWith("file:"));
    EXPECT_EQ(ScrapingTileParts::showing(*local), ScrapingTile::Showing::card);
    settleEvents(); // a file is read on this side, through queued events and the pool
    EXPECT_FALSE(ScrapingTileParts::showsCardPicture(*local)) << "the dark box with the icon";
}

} // namespace
} // namespace bruneld::test
