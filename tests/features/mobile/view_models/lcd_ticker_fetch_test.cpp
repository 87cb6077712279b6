/*
 * Runs the ticker's two downloads, news feeds and market quotes, against an HTTP server inside the
 * test. Routes are set up first, runTask then brings a fetch to its result, and the requests the
 * server recorded show what was really sent. A failed source shows up as missing items or an empty
 * optional.
 */
#include "features/mobile/view_models/lcd_ticker_fetch.h"

#include "support/local_http_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

TEST(LcdTickerFetchTest, FeedsAreReadOneAfterAnotherAndFailuresAddNothing)
{
    LocalHttpServer server;
    server.route("/a", {.body = "<rss><item><title>Caf\xe9</title><link>https://x.test/1</link></item></rss>",
                        .contentType = "application/rss+xml"});
    // The charset is written in quotes and capitals and must still be understood: read as Latin-1,
    // the three bytes of the star would become three characters.
    server.route("/b", {.body = "<feed><entry><title>\xe2\x98\x85 Star</title></entry></feed>",
                        .contentType = "application/atom+xml; charset=\"UTF-8\""});
    server.route("/missing", {.status = 404, .body = "<rss><item><title>Not found</title></item></rss>"});
    server.route("/broken", {.body = "<rss><item><title>&#99999999;</title></item></rss>"});
    // Six addresses give three items, in the order of the list. The 404 answer adds nothing
    // although its body holds a well-formed item, and neither an ftp address nor a title that is a
    // lone impossible reference stops the feeds after it.
    const std::vector<FeedItem> items =
        runTask(fetchFeedItems({server.url("/missing"), server.url("/a"), server.url("/broken"),
                                QStringLiteral("ftp://nowhere/feed"), server.url("/b"), server.url("/a")}));
    // Latin-1 without a charset; a feed named twice counts twice.
    EXPECT_EQ(items, (std::vector<FeedItem>{{QStringLiteral("Café"), QStringLiteral("https://x.test/1")},
                                            {QStringLiteral("★ Star"), QString()},
                                            {QStringLiteral("Café"), QStringLiteral("https://x.test/1")}}));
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
    // Two symbols are asked for and one is answered, so the tape holds that one. With no name in
    // the quote, the symbol stands in for it, hence "AAA AAA".
    EXPECT_EQ(runTask(fetchMarketTape(access, {QStringLiteral("AAA"), QStringLiteral("BBB")}, QStringLiteral(" | "))),
              QStringLiteral("AAA AAA 150 ▲1.50%"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().front().contains("symbols=AAA%2CBBB"));
    EXPECT_TRUE(server.requests().front().contains("X-API-KEY: k-123"));

    // No data in every other case, and no request where none is needed.
    EXPECT_FALSE(runTask(fetchMarketTape(access, {}, QStringLiteral("|"))));
    MarketDataAccess unusable = access;
    unusable.usable = false;
    EXPECT_FALSE(runTask(fetchMarketTape(unusable, {QStringLiteral("AAA")}, QStringLiteral("|"))));
    // Still the one request from the first fetch: an empty symbol list and an unusable access both
    // end before the network. The count is taken ahead of the "/down" case, which does send a
    // request.
    EXPECT_EQ(server.requests().size(), 1);
    MarketDataAccess down = access;
    down.endpoint = server.url("/down");
    EXPECT_FALSE(runTask(fetchMarketTape(down, {QStringLiteral("AAA")}, QStringLiteral("|"))));
}

} // namespace
} // namespace bruneld::test
