#include "features/mobile/presentation/deck/lcd_ticker_card.h"
#include "features/mobile/presentation/deck/lcd_ticker_card_parts.h"

#include "features/mobile/presentation/tiles/ticker_marquee.h"

#include "features/mobile/presentation/tiles/lcd_ticker_parts.h"
#include "features/mobile/presentation/tiles/tile_fixture.h"
#include "support/local_http_server.h"

#include <QCoreApplication>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

const QString bullet = QStringLiteral("   •   ");

class LcdTickerCardTest : public TileTest
{
protected:
    LcdTickerCard &show(const Json &payload, std::string label = "Ticker")
    {
        card = new LcdTickerCard(context, deckPanel.get());
        card->setGeometry(0, 0, 300, 140);
        card->setPreview(preview("lcdTicker", payload, std::move(label)));
        card->show();
        deckPanel->show();
        return *card;
    }

    static QByteArray rss(const QStringList &titles)
    {
        QByteArray body = "<rss><channel>";
        for (const QString &title : titles)
            body += "<item><title>" + title.toUtf8() + "</title><link>https://n.test/a?x=1&amp;y=2</link></item>";
        return body + "</channel></rss>";
    }

    LcdTickerCard *card = nullptr;
};

TEST_F(LcdTickerCardTest, CustomTextScrollsWithoutATimer)
{
    LcdTickerCard &ticker = show(Json{{"text", "A\nB||C"}});
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), "A" + bullet + "B" + bullet + "C");
    EXPECT_FALSE(LcdTickerCardParts::hasRefreshTimer(ticker));
    EXPECT_EQ(timers.activeTimerCount(), 0);
    // Each repetition ends with the separator too.
    EXPECT_DOUBLE_EQ(
        TickerMarqueeParts::segmentWidth(marqueeOf(&ticker)),
        QFontMetricsF(marqueeOf(&ticker).font()).horizontalAdvance(LcdTickerCardParts::shownText(ticker) + bullet));

    ticker.setPreview(preview("lcdTicker", Json{{"source", "custom"}, {"text", "  "}}, "Label"));
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), QStringLiteral("Label"));
    EXPECT_FALSE(LcdTickerCardParts::hasRefreshTimer(ticker));
}

TEST_F(LcdTickerCardTest, FeedsRefreshOnTheirPeriod)
{
    struct Case
    {
        const char *minutes;
        std::chrono::minutes period;
    };
    for (const Case row : {Case{"0", 1min}, Case{"500", 180min}, Case{"x", 15min}}) {
        SCOPED_TRACE(row.minutes);
        LocalHttpServer server;
        server.route("/feed", {.body = rss({QStringLiteral("One"), QStringLiteral("Two")})});
        LcdTickerCard &ticker = show(
            Json{{"source", "rss"}, {"rssUrl", server.url("/feed").toStdString()}, {"refreshMinutes", row.minutes}});
        ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::hasRefreshTimer(ticker); }));
        EXPECT_EQ(LcdTickerCardParts::shownText(ticker), "One" + bullet + "Two");
        EXPECT_EQ(linksAcross(marqueeOf(&ticker)), std::set<QString>{QStringLiteral("https://n.test/a?x=1&y=2")});
        timers.advance(row.period - 1s);
        // The clock runs its timers inside advance(): a refresh begun there drops the timer.
        EXPECT_TRUE(LcdTickerCardParts::hasRefreshTimer(ticker));
        EXPECT_EQ(server.requests().size(), 1);
        timers.advance(1s);
        EXPECT_TRUE(
            settleUntil([&] { return server.requests().size() == 2 && LcdTickerCardParts::hasRefreshTimer(ticker); }));
        EXPECT_EQ(timers.activeTimerCount(), 1);
        delete card;
        EXPECT_EQ(timers.activeTimerCount(), 0);
    }
}

TEST_F(LcdTickerCardTest, OffScreenItFetchesNothingAndCatchesUpWhenBack)
{
    LocalHttpServer server;
    server.route("/feed", {.body = rss({QStringLiteral("One")})});
    LcdTickerCard &ticker =
        show(Json{{"source", "rss"}, {"rssUrl", server.url("/feed").toStdString()}, {"refreshMinutes", "1"}});
    ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::hasRefreshTimer(ticker); }));
    // Another tab in front: the deck is hidden, and so is every tile on it.
    deckPanel->hide();
    EXPECT_FALSE(LcdTickerCardParts::hasRefreshTimer(ticker));
    EXPECT_EQ(timers.activeTimerCount(), 0);
    timers.advance(10min);
    QCoreApplication::processEvents(); // no timer ran: only what the hide queued could fetch
    EXPECT_EQ(server.requests().size(), 1);
    // Back in view after its period: it fetches at once and keeps its period again.
    deckPanel->show();
    EXPECT_TRUE(
        settleUntil([&] { return server.requests().size() == 2 && LcdTickerCardParts::hasRefreshTimer(ticker); }));
    // Back within its period: the rest of the period, no fetch at once.
    timers.advance(30s);
    deckPanel->hide();
    deckPanel->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(LcdTickerCardParts::hasRefreshTimer(ticker)) << "a refresh begun on the show drops the timer";
    timers.advance(30s);
    EXPECT_TRUE(settleUntil([&] { return server.requests().size() == 3; }));

    // A tile that has never been on screen stops at its first tick.
    deckPanel->hide();
    auto *unseen = new LcdTickerCard(context, deckPanel.get());
    unseen->setPreview(preview("lcdTicker", Json{{"source", "rss"}, {"rssUrl", server.url("/feed").toStdString()}}));
    ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::hasRefreshTimer(*unseen); }));
    const qsizetype before = server.requests().size();
    timers.advance(15min);
    // Only the server would see a fetch begun in the tick: the card looks the same either way.
    QTest::qWait(20);
    EXPECT_FALSE(LcdTickerCardParts::hasRefreshTimer(*unseen));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(LcdTickerCardTest, FeedsWithoutHeadlinesShowTheFallbackAndKeepTrying)
{
    LocalHttpServer server;
    server.route("/empty", {.body = "<rss></rss>"});
    LcdTickerCard &ticker =
        show(Json{{"source", "rss"},
                  {"text", "No news"},
                  {"rssUrl", (server.url("/missing") + u'\n' + server.url("/empty")).toStdString()}});
    ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::hasRefreshTimer(ticker); }));
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), QStringLiteral("No news"));
    EXPECT_EQ(server.requests().size(), 2);
    timers.advance(15min);
    EXPECT_TRUE(settleUntil([&] { return server.requests().size() == 4; }));

    // No address at all: the fallback, and nothing to refresh.
    ticker.setPreview(preview("lcdTicker", Json{{"source", "rss"}, {"text", "Quiet"}}));
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), QStringLiteral("Quiet"));
    EXPECT_FALSE(LcdTickerCardParts::hasRefreshTimer(ticker));
}

TEST_F(LcdTickerCardTest, TheNewestRefreshOwnsTheTextAndTheTimer)
{
    LocalHttpServer server;
    server.route("/slow", {.body = rss({QStringLiteral("Old")}), .hold = true});
    server.route("/fast", {.body = rss({QStringLiteral("New")})});
    LcdTickerCard &ticker = show(Json{{"source", "rss"}, {"rssUrl", server.url("/slow").toStdString()}});
    ASSERT_TRUE(settleUntil([&] { return server.requests().size() == 1; }));
    ticker.setPreview(preview("lcdTicker", Json{{"source", "rss"}, {"rssUrl", server.url("/fast").toStdString()}}));
    ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::hasRefreshTimer(ticker); }));
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), QStringLiteral("New"));
    server.releaseHeld();
    // The old answer, dropped, leaves no sign of its coming: time is all there is to give it.
    QTest::qWait(200);
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), QStringLiteral("New"));
    EXPECT_EQ(timers.activeTimerCount(), 1);

    // Back to a custom text: its text shows, not the last headlines.
    ticker.setPreview(preview("lcdTicker", Json{{"source", "custom"}, {"text", "Plain"}}));
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), QStringLiteral("Plain"));
    EXPECT_TRUE(linksAcross(marqueeOf(&ticker)).empty()) << "the headlines are gone";
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

TEST_F(LcdTickerCardTest, MarketQuotesOrTheFallback)
{
    LocalHttpServer server;
    server.route("/quote", {.body = R"({"quoteResponse":{"result":[{"symbol":"AAPL","regularMarketPrice":150,
                                       "regularMarketChangePercent":-2.5}]}})",
                            .contentType = "application/json"});
    const Json payload{{"source", "market"}, {"symbols", " aapl, ,msft "}, {"marketItems", "Quotes||off"}};
    // Terms not acknowledged: no request, the fallback, and another look every period.
    LcdTickerCard &ticker = show(payload);
    ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::hasRefreshTimer(ticker); }));
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), "Quotes" + bullet + "off");
    EXPECT_TRUE(server.requests().isEmpty());

    settings.setMarketDataAcknowledged(true);
    settings.setMarketDataEndpoint(server.url("/quote").toStdString());
    timers.advance(15min);
    ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::shownText(ticker) != "Quotes" + bullet + "off"; }));
    EXPECT_EQ(LcdTickerCardParts::shownText(ticker), QStringLiteral("AAPL AAPL 150 ▼2.50%"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().front().contains("symbols=aapl%2Cmsft"));

    // The service goes away: the fallback, and the next period asks again.
    settings.setMarketDataEndpoint("http://127.0.0.1:1/quote");
    timers.advance(15min);
    ASSERT_TRUE(settleUntil([&] { return LcdTickerCardParts::shownText(ticker) == "Quotes" + bullet + "off"; }));
    settings.setMarketDataEndpoint(server.url("/quote").toStdString());
    timers.advance(15min);
    EXPECT_TRUE(
        settleUntil([&] { return LcdTickerCardParts::shownText(ticker) == QStringLiteral("AAPL AAPL 150 ▼2.50%"); }));
}

TEST_F(LcdTickerCardTest, ARefreshThatEndsAfterTheTileChangesNothing)
{
    LocalHttpServer server;
    server.route("/slow", {.body = rss({QStringLiteral("Late")}), .hold = true});
    show(Json{{"source", "rss"}, {"rssUrl", server.url("/slow").toStdString()}});
    ASSERT_TRUE(settleUntil([&] { return server.requests().size() == 1; }));
    delete card;
    server.releaseHeld();
    // A dropped answer leaves no sign of its coming: time is all there is to give it.
    QTest::qWait(200);
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

} // namespace
} // namespace bruneld::test
