/*
 * Covers the text side of the ticker, from stored settings and raw downloads to the line shown.
 * Settings are read from a JSON payload with defaults and limits, feed text becomes a list of
 * title and link, and quote JSON becomes a tape of symbol, name, price and change. All of it is
 * pure functions on strings and JSON, so no test here needs a server. Much of the weight lies on
 * bad input: the readable part must survive, and the rest must vanish without an error.
 */
#include "features/mobile/view_models/lcd_ticker_text.h"

#include <gtest/gtest.h>

namespace bruneld {

// GoogleTest finds this printer by the namespace of FeedItem, so it has to stay outside the
// unnamed namespace below; in there it would not be found, and a failed comparison would print raw
// bytes.
void PrintTo(const FeedItem &item, std::ostream *out)
{
    *out << "{" << item.title.toStdString() << ", " << item.url.toStdString() << "}";
}

namespace {

TEST(LcdTickerTextTest, SettingsAndFallbackFollowThePayload)
{
    // An empty payload must give a complete set of settings, which pins every default checked
    // here.
    const LcdTickerSettings defaults = readLcdTickerSettings(Json::object());
    EXPECT_EQ(defaults.source, LcdTickerSettings::Source::custom);
    EXPECT_EQ(defaults.separator, QStringLiteral("   •   "));
    EXPECT_EQ(defaults.refreshMinutes, 15);
    EXPECT_EQ(defaults.scrollSpeed, 32);
    EXPECT_FALSE(defaults.scrollsRight);

    // "atom" selects the same source as RSS. Numbers may come as text and are held within limits:
    // "500" minutes becomes 180, and a speed of 3 becomes 18. Feed addresses are split by line and
    // symbols by comma, then trimmed, with blanks dropped; of the 14 symbols left, 12 are kept.
    const LcdTickerSettings read = readLcdTickerSettings(Json{{"source", "atom"},
                                                              {"refreshMinutes", "500"},
                                                              {"scrollSpeed", 3},
                                                              {"scrollDirection", "right"},
                                                              {"rssUrl", " https://a.test/feed \n\n https://b.test/ "},
                                                              {"symbols", " A, ,B,C,D,E,F,G,H,I,J,K,L,M,N"},
                                                              {"tapActionId", " other "}});
    EXPECT_EQ(read.source, LcdTickerSettings::Source::rss);
    EXPECT_EQ(read.refreshMinutes, 180);
    EXPECT_EQ(read.scrollSpeed, 18);
    EXPECT_TRUE(read.scrollsRight);
    EXPECT_EQ(read.feedUrls, (QStringList{QStringLiteral("https://a.test/feed"), QStringLiteral("https://b.test/")}));
    EXPECT_EQ(read.symbols.size(), 12);
    EXPECT_EQ(read.symbols.front(), QStringLiteral("A"));
    EXPECT_EQ(read.tapActionId, QStringLiteral("other"));
    // A fraction is not rounded to 2 or 3: a value that is no whole number counts as absent, and
    // the default of 15 stands.
    EXPECT_EQ(readLcdTickerSettings(Json{{"refreshMinutes", 2.5}, {"scrollSpeed", "fast"}}).refreshMinutes, 15);

    struct Case
    {
        Json payload;
        QString text;
    };
    // Both "||" and a line break part the pieces, which are then joined with the chosen separator.
    // Custom text is trimmed, but market items keep their outer blanks, as " A/B " shows. The
    // market source does not look at "text", so without items of its own it falls back to the
    // label.
    const Case cases[] = {
        {Json{{"text", " one||two\nthree "}, {"separator", " | "}}, QStringLiteral("one | two | three")},
        {Json{{"text", "   "}}, QStringLiteral("Label")},
        {Json{{"source", "market"}, {"text", "ignored"}}, QStringLiteral("Label")},
        {Json{{"source", "market"}, {"marketItems", " A||B "}, {"separator", "/"}}, QStringLiteral(" A/B ")},
        {Json{{"source", "rss"}, {"text", "Offline"}}, QStringLiteral("Offline")},
    };
    for (const Case &each : cases)
        EXPECT_EQ(lcdTickerFallbackText(each.payload, QStringLiteral("Label")), each.text) << each.payload.dump();
}

TEST(LcdTickerTextTest, FeedsAreReadAsRssElseAtom)
{
    // The channel's own title is no headline, and an item with an empty title is dropped together
    // with its link. Inside CDATA the references are still decoded, by one level: "&amp;amp;" ends
    // as "&amp;".
    const QString rss = QStringLiteral("<rss><channel><title>Ch</title>"
                                       "<item><title><![CDATA[ Tom &amp;amp; Jerry &#x263A; "
                                       "]]></title><link>https://n.test/1?a=1&amp;b=2</link></item>"
                                       "<item><title></title><link>https://n.test/skip</link></item>"
                                       "<item attr=\"x\">\n<title>Line\nbreak</title></item></channel></rss>");
    EXPECT_EQ(extractFeedItems(rss),
              (std::vector<FeedItem>{{QStringLiteral("Tom &amp; Jerry ☺"), QStringLiteral("https://n.test/1?a=1&b=2")},
                                     {QStringLiteral("Line\nbreak"), QString()}}));
    // Atom keeps the address in the link's href attribute rather than in the element's text; an
    // entry without a link is kept, with an empty address.
    const QString atom = QStringLiteral("<feed><entry><title>A &lt;b&gt;</title><link rel=\"alternate\" "
                                        "href=\"https://a.test/e1\"/></entry><entry><title>B</title></entry></feed>");
    EXPECT_EQ(extractFeedItems(atom),
              (std::vector<FeedItem>{{QStringLiteral("A <b>"), QStringLiteral("https://a.test/e1")},
                                     {QStringLiteral("B"), QString()}}));
    // Thirty items go in and the first 20 are the limit, so a long feed cannot make the ticker
    // endless.
    QString many = QStringLiteral("<rss>");
    for (int i = 0; i < 30; ++i)
        many += QStringLiteral("<item><title>T%1</title></item>").arg(i);
    EXPECT_EQ(extractFeedItems(many).size(), 20u);
    EXPECT_TRUE(extractFeedItems(QStringLiteral("<html>no feed</html>")).empty());

    // The ampersand is decoded ahead of the named references, so "&amp;lt;" turns into "&lt;" and
    // then into "<". Decimal and hexadecimal forms both work: 65 is A and x42 is B.
    EXPECT_EQ(decodeXmlEntities(QStringLiteral("&amp;lt; &#65;&#x42; &quot;&apos;")), QStringLiteral("< AB \"'"));
    // A reference that names no character costs only itself.
    EXPECT_EQ(extractFeedItems(QStringLiteral("<item><title>&#1114112; A</title></item><item><title>B</title></item>")),
              (std::vector<FeedItem>{{QStringLiteral("\uFFFD A"), QString()}, {QStringLiteral("B"), QString()}}));
    // The first number overflows any integer type and xD800 is half of a surrogate pair, so both
    // become the replacement character. x10FFFF is the last valid code point and passes; fromUcs4
    // is needed because it takes two UTF-16 units.
    EXPECT_EQ(decodeXmlEntities(QStringLiteral("&#99999999999999999999999;&#xD800;&#x10FFFF;")),
              QStringLiteral("\uFFFD\uFFFD") + QString::fromUcs4(U"\U0010FFFF", 1));
    // The first match wins, attributes on the opening tag do not matter, and the content comes
    // back trimmed.
    EXPECT_EQ(extractTagContent(QStringLiteral("<a x='1'> v </a><a>w</a>"), QStringLiteral("a")), QStringLiteral("v"));
    EXPECT_EQ(extractTagContent(QStringLiteral("<b>v</b>"), QStringLiteral("a")), QString());
}

TEST(LcdTickerTextTest, BrokenFeedsKeepTheirHeadlines)
{
    struct Case
    {
        const char *name;
        QString feed;
        std::vector<FeedItem> items;
    };
    // In the cut-off feed, B has a complete title and stays, while its half-read link is left
    // empty. Prefixed names such as media:title are matched whole, so they never stand in for
    // title. In an Atom feed that also has an item, the entries are not used at all. The control
    // character case splits its literal because "\x01B" would be read as one longer hex escape.
    const std::vector<Case> cases{
        {"bare ampersand and an HTML entity",
         QStringLiteral("<rss><item><title>AT&T &nbsp;news</title><link>https://n.test/?a=1&b=2</link></item></rss>"),
         {{QStringLiteral("AT&T &nbsp;news"), QStringLiteral("https://n.test/?a=1&b=2")}}},
        {"declaration, doctype and a byte-order mark",
         QStringLiteral("\uFEFF<?xml version=\"1.0\"?>\n<!DOCTYPE rss>\n<rss><item><title>A</title></item></rss>"),
         {{QStringLiteral("A"), QString()}}},
        {"cut off in the middle of the second item",
         QStringLiteral("<rss><item><title>A</title></item><item><title>B</title><link>https://n.te"),
         {{QStringLiteral("A"), QString()}, {QStringLiteral("B"), QString()}}},
        {"mismatched tag after the first item",
         QStringLiteral("<rss><item><title>A</title></item><item><description><p>x</description></item></rss>"),
         {{QStringLiteral("A"), QString()}}},
        {"control characters",
         QStringLiteral("<item><title>A\x01"
                        "B</title></item>"),
         {{QStringLiteral("AB"), QString()}}},
        {"namespaced look-alikes are not the item's own",
         QStringLiteral("<rss><item><media:title>M</media:title><title>T</title><atom:link href=\"x\"/>"
                        "<link>https://l.test</link></item></rss>"),
         {{QStringLiteral("T"), QStringLiteral("https://l.test")}}},
        {"an RSS item nested in an Atom feed wins over its entries",
         QStringLiteral("<feed><entry><title>E</title></entry><item><title>I</title></item></feed>"),
         {{QStringLiteral("I"), QString()}}},
    };
    for (const Case &each : cases)
        EXPECT_EQ(extractFeedItems(each.feed), each.items) << each.name;
}

// Openers that are never closed once took the reader quadratic time (minutes for a 2 MiB feed,
// on the GUI thread): each of these now reads in one pass.
TEST(LcdTickerTextTest, HostileFeedsReadInOnePass)
{
    // Counted in UTF-16 units, the measure of QString::size. Nothing here checks the time taken: a
    // reader that goes back to the start for every opener would show as a test that hardly ends.
    const qsizetype size = 2 * 1024 * 1024;
    const auto repeated = [size](const QString &head, const QString &unit) {
        QString text = head;
        while (text.size() < size)
            text += unit;
        return text;
    };
    // The repeated pieces vary where the tag breaks off: after a full opening tag, inside the tag,
    // or inside a character reference. Each gives a scanner a different end to search for in vain,
    // and none completes a title, so no item may come out.
    EXPECT_TRUE(extractFeedItems(repeated(QStringLiteral("<rss><item>"), QStringLiteral("<title>x"))).empty());
    EXPECT_TRUE(extractFeedItems(repeated(QString(), QStringLiteral("<item><title>"))).empty());
    EXPECT_TRUE(extractFeedItems(repeated(QStringLiteral("<feed>"), QStringLiteral("<entry><link "))).empty());
    EXPECT_TRUE(extractFeedItems(repeated(QStringLiteral("<rss>"), QStringLiteral("&#x"))).empty());
    const QString openers = repeated(QString(), QStringLiteral("<title"));
    EXPECT_EQ(extractTagContent(openers, QStringLiteral("title")), QString());
    EXPECT_EQ(extractTagContent(repeated(QString(), QStringLiteral("<title>")), QStringLiteral("title")), QString());
    // The reading budget bites: what was read before it stays.
    EXPECT_TRUE(
        extractFeedItems(QStringLiteral("<rss><item><title>A</title></item></rss>"), std::chrono::milliseconds(-1))
            .empty());
}

TEST(LcdTickerTextTest, QuotesAndTheQuoteAddress)
{
    struct Case
    {
        Json quote;
        QString text;
    };
    // A name is cut after 12 units: "Example Holdings Group" becomes "Example Hold…", while
    // "Twelve chars" fits exactly. A null name is passed over for the next one, and the symbol is
    // the last resort. 99.5 keeps two decimals and 1234.5 is rounded to 1235. The arrow carries
    // the sign, with zero pointing up. A price given as text is no number and shows as "--", and a
    // quote without a symbol gives an empty string.
    const Case cases[] = {
        {Json{{"symbol", "EXH"},
              {"longName", "Example Holdings Group"},
              {"regularMarketPrice", 99.5},
              {"regularMarketChangePercent", 0}},
         QStringLiteral("EXH Example Hold… 99.50 ▲0.00%")},
        {Json{{"symbol", "BIG"},
              {"displayName", nullptr},
              {"shortName", "Twelve chars"},
              {"regularMarketPrice", 1234.5},
              {"regularMarketChangePercent", -1.234}},
         QStringLiteral("BIG Twelve chars 1235 ▼1.23%")},
        {Json{{"symbol", "Q"}, {"regularMarketPrice", "12"}}, QStringLiteral("Q Q -- ▲--")},
        // The 12th unit is the first half of a pair: the cut comes one unit earlier.
        {Json{{"symbol", "E"}, {"shortName", "Elevenchars\U0001F600x"}}, QStringLiteral("E Elevenchars… -- ▲--")},
        {Json{{"shortName", "No symbol"}}, QString()},
        // A symbol no ticker has is cut as a name is, at 24 units.
        {Json{{"symbol", std::string(30, 'S')}},
         QString(24, QLatin1Char('S')) + QStringLiteral("… SSSSSSSSSSSS… -- ▲--")},
    };
    for (const Case &each : cases)
        EXPECT_EQ(formatMarketQuote(each.quote), each.text) << each.quote.dump();

    const QStringList symbols{QStringLiteral("AAA"), QStringLiteral("B.B")};
    // The placeholder is filled in after the address is trimmed, and the comma between symbols is
    // escaped as %2C.
    EXPECT_EQ(marketQuoteUrl(QStringLiteral(" https://q.test/v7?symbols={symbols}&x=1 "), symbols)
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("https://q.test/v7?symbols=AAA%2CB.B&x=1"));
    // Without a placeholder the old symbols value is replaced and other parameters stay. The parts
    // are checked one by one, so the order of the parameters is left open.
    const QString replaced =
        marketQuoteUrl(QStringLiteral("https://q.test/v7?symbols=OLD&lang=en"), symbols)->toString(QUrl::FullyEncoded);
    EXPECT_TRUE(replaced.contains(QStringLiteral("lang=en")));
    EXPECT_TRUE(replaced.contains(QStringLiteral("symbols=AAA%2CB.B")));
    EXPECT_FALSE(replaced.contains(QStringLiteral("OLD")));
    EXPECT_FALSE(marketQuoteUrl(QStringLiteral("not a url"), symbols));

    // The bare 7 and the object without a symbol are left out, and no doubled separator marks
    // their place.
    EXPECT_EQ(marketTapeFromBody(R"({"quoteResponse":{"result":[{"symbol":"A","regularMarketPrice":1},7,{"x":1},
                                    {"symbol":"B"}]}})",
                                 QStringLiteral(" | ")),
              QStringLiteral("A A 1.00 ▲-- | B B -- ▲--"));
    // No more quotes than the 12 symbols a tape asks for.
    std::string thirteen = R"({"quoteResponse":{"result":[)";
    // Symbols run from S0 to S12, with a comma before all but the first; S11 is therefore the
    // twelfth and last one kept.
    for (int i = 0; i < 13; ++i)
        thirteen += std::string(i ? "," : "") + R"({"symbol":"S)" + std::to_string(i) + R"("})";
    const std::optional<QString> tape =
        marketTapeFromBody(QByteArray::fromStdString(thirteen + "]}}"), QStringLiteral("|"));
    ASSERT_TRUE(tape);
    EXPECT_EQ(tape->split(QLatin1Char('|')).size(), 12);
    EXPECT_TRUE(tape->endsWith(QStringLiteral("S11 S11 -- ▲--")));
    // A body with no usable quote gives no value rather than an empty tape, whether the list holds
    // nothing fit, is not an array, or the body is not JSON.
    EXPECT_FALSE(marketTapeFromBody(R"({"quoteResponse":{"result":[{"x":1}]}})", QStringLiteral("|")));
    EXPECT_FALSE(marketTapeFromBody(R"({"quoteResponse":{"result":{}}})", QStringLiteral("|")));
    EXPECT_FALSE(marketTapeFromBody("<html>", QStringLiteral("|")));
}

} // namespace
} // namespace bruneld
