// Taps on the LCD ticker in the real deck, with a real host: the tile runs its action or its
// "tapActionId", a headline with a web link opens on the phone instead, and swipes across the
// tile still reach the deck.

#include "features/mobile/presentation/deck/lcd_ticker_card.h"
#include "features/mobile/presentation/deck/lcd_ticker_card_parts.h"
#include "features/mobile/presentation/tiles/ticker_marquee.h"
#include "features/mobile/presentation/tiles/ticker_marquee_parts.h"

#include "features/mobile/presentation/deck/deck_fixture.h"
#include "features/mobile/presentation/tiles/lcd_ticker_parts.h"
#include "support/local_http_server.h"
#include "support/recording_url_opener.h"

namespace bruneld::test {
namespace {

using Labels = std::vector<std::string>;

class LcdTickerTapTest : public DeckTest
{
protected:
    LcdTickerTapTest() { services.urls = &opener; }

    static ActionDefinition ticker(std::string id, std::string label, Json payload)
    {
        return deckAction(std::move(id), std::move(label), ActionKind::lcdTicker, std::move(payload));
    }

    LcdTickerCard *tickerTile(const std::string &id) const
    {
        return qobject_cast<LcdTickerCard *>(ControllerDeckParts::tileFor(deck(), id));
    }

    // A point of the marquee well inside a headline that opens, if there is one.
    static std::optional<QPoint> linkPoint(const TickerMarquee &marquee)
    {
        for (int x = 30; x < marquee.width() - 30; x += 4) {
            const QPointF at(x, marquee.height() / 2.0);
            if (TickerMarqueeParts::linkAt(marquee, at) && TickerMarqueeParts::linkAt(marquee, at - QPointF(25, 0))
                && TickerMarqueeParts::linkAt(marquee, at + QPointF(25, 0)))
                return at.toPoint();
        }
        return std::nullopt;
    }

    RecordingUrlOpener opener;
};

TEST_F(LcdTickerTapTest, TapsRunTheTickersActionOrItsTapTarget)
{
    ActionDefinition off = ticker("act-lcd-off", "Off", Json{{"text", "off"}});
    off.isEnabled = false;
    useDeck({ticker("act-lcd", "Ticker", Json{{"text", "hello"}}),
             ticker("act-lcd-to", "Redirect", Json{{"text", "to f1"}, {"tapActionId", " act-key "}}), off,
             keyAction("act-key", "f1")});
    connectAndShow();
    for (const char *id : {"act-lcd", "act-lcd-to", "act-lcd-off"}) {
        LcdTickerCard *tile = tickerTile(id);
        ASSERT_TRUE(tile) << id;
        tap(tile);
    }
    ASSERT_TRUE(waitUntil([&] { return executedLabels().size() >= 2; }));
    EXPECT_EQ(executedAfterSettling(), (Labels{"Ticker", "Key f1"}));
    EXPECT_TRUE(haptics.calls.empty()) << "the ticker gives no haptic";

    // A swipe up that starts on the ticker switches to the next profile, and runs nothing.
    const std::string before = activeProfile().id;
    drag(tickerTile("act-lcd"), QPoint(60, 60), QPoint(0, -160), 8, 8);
    settleSwitch();
    EXPECT_NE(activeProfile().id, before);
    EXPECT_EQ(executedAfterSettling(), (Labels{"Ticker", "Key f1"}));
}

TEST_F(LcdTickerTapTest, AHeadlineWithAWebLinkOpensItAndSendsNothing)
{
    LocalHttpServer server;
    const QByteArray title = "A rather long headline that fills the whole ticker screen";
    server.route("/web", {.body = "<rss><item><title>" + title
                                  + "</title><link>https://news.test/a?b=1&amp;c=2</link>"
                                    "</item></rss>"});
    server.route("/script", {.body = "<rss><item><title>" + title
                                     + "</title><link>javascript:alert(1)</link>"
                                       "</item></rss>"});
    useDeck({ticker("act-web", "Web", Json{{"source", "rss"}, {"rssUrl", server.url("/web").toStdString()}}),
             ticker("act-script", "Script", Json{{"source", "rss"}, {"rssUrl", server.url("/script").toStdString()}})},
            2, 1);
    connectAndShow();
    LcdTickerCard *web = tickerTile("act-web");
    LcdTickerCard *script = tickerTile("act-script");
    ASSERT_TRUE(web && script);
    ASSERT_TRUE(waitUntil([&] {
        return LcdTickerCardParts::shownText(*web).startsWith(QString::fromUtf8(title))
               && LcdTickerCardParts::shownText(*script).startsWith(QString::fromUtf8(title));
    }));

    const std::optional<QPoint> link = linkPoint(marqueeOf(web));
    ASSERT_TRUE(link);
    tap(&marqueeOf(web), *link);
    EXPECT_EQ(opener.opened, std::vector<QUrl>{QUrl(QStringLiteral("https://news.test/a?b=1&c=2"))});
    EXPECT_TRUE(executedAfterSettling().empty());

    // Any other link reads as none: nothing opens and the tap reaches the tile.
    EXPECT_FALSE(linkPoint(marqueeOf(script)));
    tap(&marqueeOf(script), marqueeOf(script).rect().center());
    ASSERT_TRUE(waitUntil([&] { return !executedLabels().empty(); }));
    EXPECT_EQ(executedAfterSettling(), (Labels{"Script"}));
    EXPECT_EQ(opener.opened.size(), 1u);
}

} // namespace
} // namespace bruneld::test
