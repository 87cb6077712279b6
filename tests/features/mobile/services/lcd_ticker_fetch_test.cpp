/*
 * Runs the feed and quote fetches against an HTTP server inside the test, and checks both what
 * they return and which requests reached it. Routes are registered before the fetch that needs
 * them, the task is run to its result, and the server's request list is read afterwards. The quote
 * test keeps its main server throughout, so the request count carries over from one call to the
 * next.
 */
#include "features/mobile/services/lcd_ticker_fetch.h"

#include "support/local_http_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

TEST(LcdTickerFetchTest, FeedsAreReadOneAfterAnotherAndFailuresAddNothing)
{
    LocalHttpServer server;
    // UTF-8 without a charset (Japanese headlines of an ordinary feed).
    server.route("/a",
                 {.body = "<rss><item><title>\xe6\x9d\xb1\xe4\xba\xac Caf\xc3\xa9</title><link>https://x.test/1</link>"
                          "</item></rss>",
                  .contentType = "application/rss+xml"});
    // The charset value is quoted here, so the quotes must not be taken as part of the encoding's
    // name.
    server.route("/b", {.body = "<feed><entry><title>\xe2\x98\x85 Star</title></entry></feed>",
                        .contentType = "application/atom+xml; charset=\"UTF-8\""});
    // Shift_JIS named by the content type; Latin-1 named only by the XML declaration.
    server.route("/sjis", {.body = "<rss><item><title>\x93\x8c\x8b\x9e</title></item></rss>",
                           .contentType = "application/rss+xml; charset=Shift_JIS"});
    // The byte e9 is é in Latin-1 but no complete UTF-8 sequence, so Café comes out right only if
    // the XML declaration is read.
    server.route("/latin", {.body = "<?xml version=\"1.0\" encoding='ISO-8859-1'?><rss><item><title>Caf\xe9</title>"
                                    "</item></rss>",
                            .contentType = "text/xml"});
    // The body holds a well-formed item, so only the 404 status can keep its title out of the
    // result.
    server.route("/missing", {.status = 404, .body = "<rss><item><title>Not found</title></item></rss>"});
    // A little over 3 MiB, with a complete item at the front: a reader that kept what it had
    // parsed before giving up would add "Huge".
    server.route("/huge",
                 {.body = "<rss><item><title>Huge</title></item>" + QByteArray(3 * 1024 * 1024, ' ') + "</rss>"});
    // Failing sources stand before and between the good ones, and the ftp address is not HTTP at
    // all. The expected items follow the order of this list, so a failure neither ends the run nor
    // disturbs what comes after it.
    const std::vector<FeedItem> items = runTask(fetchFeedItems(
        {server.url("/missing"), server.url("/a"), server.url("/huge"), QStringLiteral("ftp://nowhere/feed"),
         server.url("/b"), server.url("/sjis"), server.url("/latin"), server.url("/a")}));
    // A feed named twice counts twice; a failing feed adds nothing.
    EXPECT_EQ(items, (std::vector<FeedItem>{{QStringLiteral("東京 Café"), QStringLiteral("https://x.test/1")},
                                            {QStringLiteral("★ Star"), QString()},
                                            {QStringLiteral("東京"), QString()},
                                            {QStringLiteral("Café"), QString()},
                                            {QStringLiteral("東京 Café"), QStringLiteral("https://x.test/1")}}));
    // front() on an empty list is undefined, so the test has to stop here if no request arrived.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(server.requests().front().contains("User-Agent: Mozilla/5.0"));
}

TEST(LcdTickerFetchTest, TheQuoteLineComesFromTheUsersServiceWithItsKey)
{
    LocalHttpServer server;
    server.route("/v7/finance/quote", {.body = R"({"quoteResponse":{"result":[{"symbol":"AAA","regularMarketPrice":150,
                                                  "regularMarketChangePercent":1.5}]}})",
                                       .contentType = "application/json"});
    server.route("/down", {.status = 503});
    MarketDataAccess access{.usable = true,
                            .endpoint = server.url("/v7/finance/quote"),
                            .apiKey = "k-123",
                            .apiKeyHeader = QStringLiteral("X-API-KEY")};
    // Two symbols are asked for and one is answered: the line holds AAA alone, with no separator
    // left over for BBB. The change of 1.5 is written with two decimals.
    EXPECT_EQ(runTask(fetchMarketTape(access, {QStringLiteral("AAA"), QStringLiteral("BBB")}, QStringLiteral(" | "))),
              QStringLiteral("AAA AAA 150 ▲1.50%"));
    ASSERT_EQ(server.requests().size(), 1);
    // %2C is the percent-encoded comma, so both symbols travel in the single request counted
    // above.
    EXPECT_TRUE(server.requests().front().contains("symbols=AAA%2CBBB"));
    EXPECT_TRUE(server.requests().front().contains("X-API-KEY: k-123"));

    // No data in every other case, and no request where none is needed.
    EXPECT_FALSE(runTask(fetchMarketTape(access, {}, QStringLiteral("|"))));
    MarketDataAccess unusable = access;
    unusable.usable = false;
    EXPECT_FALSE(runTask(fetchMarketTape(unusable, {QStringLiteral("AAA")}, QStringLiteral("|"))));
    // Still the one request of the first call: an empty symbol list and an unusable access both
    // end before anything is sent.
    EXPECT_EQ(server.requests().size(), 1);
    // A redirect to another host would hand it the key: no data, and the other host sees nothing.
    LocalHttpServer elsewhere;
    elsewhere.route("/v7/finance/quote",
                    {.body = R"({"quoteResponse":{"result":[{"symbol":"AAA"}]}})", .contentType = "application/json"});
    server.route(
        "/moved",
        {.status = 302,
         .location =
             QStringLiteral("http://localhost:%1/v7/finance/quote?symbols=AAA").arg(elsewhere.port()).toUtf8()});
    MarketDataAccess moved = access;
    moved.endpoint = server.url("/moved");
    EXPECT_FALSE(runTask(fetchMarketTape(moved, {QStringLiteral("AAA")}, QStringLiteral("|"))));
    // The request list settles it: an empty result alone would not tell a refused redirect from a
    // reply that was fetched, key included, and then dropped.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    // On the same host a redirect is followed.
    server.route("/same", {.status = 302, .location = server.url("/v7/finance/quote").toUtf8()});
    MarketDataAccess same = access;
    // The redirect leads to the first route of this server, so following it must give the same
    // line as the direct call.
    same.endpoint = server.url("/same");
    EXPECT_EQ(runTask(fetchMarketTape(same, {QStringLiteral("AAA")}, QStringLiteral("|"))),
              QStringLiteral("AAA AAA 150 ▲1.50%"));

    MarketDataAccess down = access;
    down.endpoint = server.url("/down");
    EXPECT_FALSE(runTask(fetchMarketTape(down, {QStringLiteral("AAA")}, QStringLiteral("|"))));
}

} // namespace
} // namespace bruneld::test
