/*
 * Fetches pages from a LocalHttpServer and checks the text and cards that the scraping calls take
 * from them. Three outcomes are kept apart: a result, an empty one when there is no page or no
 * match, and a ScrapingError when the request, its limits or the selector fail. On quote pages an
 * empty match leads to a second request, to the quote service, which the settings point at the
 * same local server. The last tests call extractScrapedCards directly, without a server.
 */
#include "shared/scraping/html_document.h"
#include "shared/scraping/scraped_card_extraction.h"
#include "shared/scraping/scraping.h"
#include "test_paths.h"

#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkProxy>
#include <QThread>

#include <atomic>
#include <chrono>
#include <vector>

namespace bruneld {
namespace {

using test::LocalHttpServer;
using test::runTask;

// A missing file fails the test but still returns, with an empty body.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(BRUNELD_TEST_DATA_DIR "/shared/fixtures/scraping/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class ScrapingTest : public ::testing::Test
{
protected:
    // The quote service is set to the local server, so the fallback reaches the routes of the
    // test. The time limit keeps a stuck request from holding up the run; tests may change the
    // settings before they fetch.
    ScrapingTest()
    {
        settings.quoteService = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        settings.limits.timeLimit = std::chrono::milliseconds(2000);
    }

    std::string page(const char *path) const { return server.url(QString::fromUtf8(path)).toStdString(); }

    // Runs the coroutine to its end. An empty optional means no text was found, while a failure
    // comes out as an exception.
    std::optional<std::string> text(const std::string &url, const std::string &selector)
    {
        return runTask(fetchScrapedText(url, selector, settings));
    }

    // Passes empty strings on as they are: with no container the whole body is searched, and with
    // no item selector the items are left for the call to find.
    std::vector<ScrapedMediaCard> cards(const std::string &url, const std::string &container,
                                        const std::string &items = {})
    {
        return runTask(fetchScrapedCards(url, container, items, settings));
    }

    LocalHttpServer server;
    ScrapingSettings settings;
};

TEST_F(ScrapingTest, TextModeTakesTheFirstMatchNormalised)
{
    server.route("/text.html", {.body = fixture("text.html")});
    // To CssSelector a bare price_value is a tag name, yet here it finds the text that
    // ".price_value" finds in the redirect test. White space around it is ignored.
    EXPECT_EQ(text(page("/text.html"), "  price_value "), "1,234 円");
    // CssSelector::parse rejects a selector that is itself in quotes, so they have to come off
    // first.
    EXPECT_EQ(text(page("/text.html"), "'body'"), "1,234 円");
    // Only white space (an ideographic space among it) on a host that is no quote page.
    EXPECT_EQ(text(page("/text.html"), "#blank"), std::nullopt);
    EXPECT_EQ(text(page("/text.html"), "#missing"), std::nullopt);
    EXPECT_EQ(text(page("/text.html"), "  "), std::nullopt);
    EXPECT_EQ(text("   ", "#blank"), std::nullopt);
    EXPECT_TRUE(server.requests().front().contains("\r\nUser-Agent: Mozilla/5.0"));
}

TEST_F(ScrapingTest, BodyIsDecodedByItsCharset)
{
    const QByteArray shiftJis = "\x8a\x94\x89\xbf 1,000"; // 株価 1,000
    // Each route gives the charset differently: in the response header, in a meta element, or not
    // at all. In the last case the body is read as UTF-8.
    server.route("/header", {.body = "<p>" + shiftJis, .contentType = "text/html; charset=Shift_JIS"});
    server.route("/meta", {.body = "<meta charset='shift_jis'><p>" + shiftJis, .contentType = "text/html"});
    server.route("/plain", {.body = "<p>\xe6\xa0\xaa\xe4\xbe\xa1 1,000", .contentType = "text/html"});
    for (const char *path : {"/header", "/meta", "/plain"})
        EXPECT_EQ(text(page(path), "p"), "株価 1,000") << path;
}

TEST_F(ScrapingTest, NoPageIsNoResultAndNoError)
{
    // The body would give a match, so the empty result shows that the status alone rules the page
    // out.
    server.route("/gone", {.status = 404, .body = fixture("text.html")});
    server.route("/moved", {.status = 301, .location = "file:///etc/passwd"});
    EXPECT_EQ(text(page("/gone"), "body"), std::nullopt);
    EXPECT_TRUE(cards(page("/gone"), "").empty());
    EXPECT_TRUE(cards("", "").empty());
    EXPECT_EQ(text("file:///etc/hostname", "body"), std::nullopt);
    EXPECT_EQ(text("not an address", "body"), std::nullopt);
    // A redirect to something that is no web page is not followed.
    EXPECT_EQ(text(page("/moved"), "body"), std::nullopt);
}

TEST_F(ScrapingTest, RedirectsBetweenWebPagesAreFollowed)
{
    // The location is relative and must be resolved against the address of the first page.
    server.route("/old", {.status = 302, .location = "/text.html"});
    server.route("/text.html", {.body = fixture("text.html")});
    EXPECT_EQ(text(page("/old"), ".price_value"), "1,234 円");
}

// Unlike a 404, which is an answer without a page, these requests never complete, and that must
// throw.
TEST_F(ScrapingTest, FailedRequestsFail)
{
    // A port that nothing listens on.
    quint16 deadPort = 0;
    {
        // Port 0 lets the system pick a free port. Leaving the block closes the listener, so a
        // later connection to that port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        deadPort = probe.serverPort();
    }
    const std::string dead = "http://127.0.0.1:" + std::to_string(deadPort) + "/";
    EXPECT_THROW(text(dead, "body"), ScrapingError);
    EXPECT_THROW(cards(dead, ""), ScrapingError);

    server.route("/hang", {.hang = true});
    settings.limits.timeLimit = std::chrono::milliseconds(200);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(text(page("/hang"), "body"), ScrapingError);
    // The bound is far above the 200 ms limit to allow for a slow machine, yet a request that
    // ignored the limit would exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    server.route("/big", {.body = QByteArray(5000, 'x')});
    // The body has 5000 bytes. Going over the limit is an error; the page is not cut to fit.
    settings.limits.maxBodyBytes = 1000;
    EXPECT_THROW(text(page("/big"), "body"), ScrapingError);
}

TEST_F(ScrapingTest, InvalidSelectorFailsOnlyWithAPage)
{
    server.route("/text.html", {.body = fixture("text.html")});
    EXPECT_THROW(text(page("/text.html"), "div >"), ScrapingError);
    EXPECT_THROW(cards(page("/text.html"), "", "li::before"), ScrapingError);
    // Nothing is served at this address, and without a page the bad selector does not matter.
    EXPECT_EQ(text(page("/nothing"), "div >"), std::nullopt);
}

// Pages of made-up quote hosts are reached through the test server acting as a proxy.
class QuoteFallbackTest : public ScrapingTest
{
protected:
    // The base class is built first, so the server's port is known here. The application proxy
    // holds for the whole process; with it set, the made-up host names need no DNS lookup, as an
    // HTTP proxy is handed the full address.
    QuoteFallbackTest()
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
        server.route("/quote/ABC", {.body = fixture("quote.html")});
    }
    // Runs before the base class destroys the server, so no later test is left with a proxy that
    // is gone.
    ~QuoteFallbackTest() override { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

    // The route includes the query, so just a request for exactly this encoded symbol gets the
    // answer. Calling it again for the same symbol replaces the earlier answer, which the price
    // rows rely on. The quote is raw JSON and need not be an object.
    void answer(const QByteArray &symbol, const QByteArray &quote, int status = 200)
    {
        server.route("/v7/finance/quote?symbols=" + symbol, {.status = status,
                                                             .body = R"({"quoteResponse":{"result":[)" + quote + "]}}",
                                                             .contentType = "application/json"});
    }
};

TEST_F(QuoteFallbackTest, PriceByMagnitude)
{
    struct Row
    {
        const char *name;
        QByteArray quote;
        std::optional<std::string> expected;
    };
    // The regular price comes before the bid and the bid before the ask, and a null is passed
    // over. Larger prices get fewer decimals: 1234.5 and 1500 have none, 150 has one, 99.5 has
    // two, and the sign does not count. Ties round away from zero: 123.25 becomes 123.3 and 0.125
    // becomes 0.13, where printf, which rounds exact ties to even, would give 123.2 and 0.12. A
    // text price is trimmed and returned as it is.
    const std::vector<Row> rows = {
        {"regular 1234.5", R"({"regularMarketPrice":1234.5,"bid":1.0})", "1235"},
        {"bid only 99.5", R"({"bid":99.5})", "99.50"},
        {"null regular falls to bid", R"({"regularMarketPrice":null,"bid":123.25})", "123.3"},
        {"ask", R"({"ask":12.5})", "12.50"},
        {"integer 1500", R"({"regularMarketPrice":1500})", "1500"},
        {"integer 150", R"({"regularMarketPrice":150})", "150.0"},
        {"negative", R"({"regularMarketPrice":-1234.5})", "-1235"},
        {"tie just below", R"({"regularMarketPrice":0.125})", "0.13"},
        {"text price", R"({"regularMarketPrice":" n/a "})", "n/a"},
        {"no price", R"({"currency":"USD"})", std::nullopt},
        {"no result", R"("x")", std::nullopt},
    };
    for (const Row &row : rows) {
        answer("ABC", row.quote);
        EXPECT_EQ(text("http://finance.yahoo.test/quote/ABC", "#price"), row.expected) << row.name;
    }
    // The page is asked for first, so the last request is the one to the quote service.
    EXPECT_TRUE(server.requests().last().startsWith("GET /v7/finance/quote?symbols=ABC "));
    EXPECT_TRUE(server.requests().last().contains("\r\nUser-Agent: Mozilla/5.0"));
}

TEST_F(QuoteFallbackTest, SymbolAndServiceAnswers)
{
    server.route("/quote/", {.body = fixture("quote.html")});
    server.route("/quote", {.body = fixture("quote.html")});
    // In the page's query "P+Q" stands for "P Q", and the space goes to the service as %20. The
    // symbol is decoded and encoded anew, not copied over.
    answer("P%20Q", R"({"regularMarketPrice":5})");
    EXPECT_EQ(text("http://finance.yahoo.test/quote/?p=P+Q", "#price"), "5.00");
    // The decoded symbol is " S "; its outer spaces must go, or this route would not be hit.
    answer("S", R"({"regularMarketPrice":6})");
    EXPECT_EQ(text("http://finance.yahoo.test/quote?symbol=%20S%20", "#price"), "6.00");
    EXPECT_EQ(text("http://finance.yahoo.test/quote", "#price"), std::nullopt);
    // Not a quote page: the host names no provider or no path segment is "quote".
    server.route("/quotes/ABC", {.body = fixture("quote.html")});
    EXPECT_EQ(text("http://finance.yahoo.test/quotes/ABC", "#price"), std::nullopt);
    EXPECT_EQ(text("http://finance.example.test/quote/ABC", "#price"), std::nullopt);

    // An error status from the service is no result, while a successful answer that is not JSON,
    // as below, is a failure.
    answer("ABC", R"({"regularMarketPrice":1})", 500);
    EXPECT_EQ(text("http://finance.yahoo.test/quote/ABC", "#price"), std::nullopt);
    server.route("/v7/finance/quote?symbols=ABC", {.body = "<html>busy</html>"});
    EXPECT_THROW(text("http://finance.yahoo.test/quote/ABC", "#price"), ScrapingError);
}

TEST_F(ScrapingTest, RankingListGivesOneCardPerItem)
{
    server.route("/top/ranking.html", {.body = fixture("ranking.html")});
    const std::string origin = server.url(QString()).toStdString();
    // The fields are title, image, badge, subtitle and link. Image and link are absolute
    // addresses, and the third item has no subtitle, which leaves the field empty without dropping
    // the card.
    const std::vector<ScrapedMediaCard> expected = {
        {"First", origin + "/t1.jpg", "1", "12k views", origin + "/v/1"},
        {"Second", origin + "/t2.jpg", "2", "8k views", origin + "/v/2"},
        {"Third one", origin + "/t3.jpg", "3", "", origin + "/v/3"},
    };
    EXPECT_EQ(cards(page("/top/ranking.html"), "ol"), expected);
    // The same cards when each item is named, and when the container is the whole body.
    EXPECT_EQ(cards(page("/top/ranking.html"), "", "ranking-item"), expected);
    // A container that matches nothing does not empty the result: the items are still found.
    EXPECT_EQ(cards(page("/top/ranking.html"), "#none", "li").size(), 3u);
}

TEST_F(ScrapingTest, ImageSourcesTitlesAndSkippedCandidates)
{
    server.route("/cards/images.html", {.body = fixture("images.html")});
    const std::string origin = server.url(QString()).toStdString();
    // The page lies under /cards/, so a relative address resolves to /cards/b.jpg while one with a
    // leading slash starts at the origin. Addresses on other hosts are kept. Candidates in the
    // grid beyond these three must be skipped.
    const std::vector<ScrapedMediaCard> expected = {
        {"Srcset card", origin + "/cards/b.jpg", "", "", "https://other.example/watch?v=1"},
        {"Lazy card", origin + "/img/lazy.png", "", "New", origin + "/cards/lazy/page"},
        {"Caption from data", "http://cdn.example/j.webp", "", "", origin + "/j"},
    };
    EXPECT_EQ(cards(page("/cards/images.html"), ".grid"), expected);
}

TEST_F(ScrapingTest, AtMostTwelveCardsWithoutDuplicates)
{
    QByteArray twenty = "<html><body><section>";
    for (int i = 1; i <= 20; ++i)
        twenty += "<div class='tile'><img src='/i" + QByteArray::number(i) + ".jpg' alt='Card " + QByteArray::number(i)
                  + "'></div>";
    server.route("/twenty", {.body = twenty});
    const std::vector<ScrapedMediaCard> found = cards(page("/twenty"), "section", ".tile");
    // Twelve is the cap, and the first twelve of the twenty in page order are kept. ASSERT guards
    // the calls to front() and back(), which need a non-empty vector.
    ASSERT_EQ(found.size(), 12u);
    EXPECT_EQ(found.front().title, "Card 1");
    EXPECT_EQ(found.back().title, "Card 12");

    server.route("/duplicates.html", {.body = fixture("duplicates.html")});
    const std::vector<ScrapedMediaCard> unique = cards(page("/duplicates.html"), "", "li");
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[1].linkUrl, server.url(QStringLiteral("/other")).toStdString());
}

// A large page is read on a worker, and its memory handed back there once it is freed; a small
// one is not worth the trim.
std::atomic<int> releases{0};
std::atomic<bool> releasedOnCallingThread{false};
Qt::HANDLE callingThread = nullptr;
// Given to the settings as releaseFreedMemory. It takes no arguments, so it reports through
// globals; the two it writes are atomic because it runs on a worker thread. callingThread is set
// before the first fetch and just read here.
void recordRelease()
{
    ++releases;
    if (QThread::currentThreadId() == callingThread)
        releasedOnCallingThread = true;
}

TEST_F(ScrapingTest, LargePagesAreReadOffTheCallingThreadAndTheirMemoryHandedBack)
{
    callingThread = QThread::currentThreadId();
    releases = 0;
    settings.releaseFreedMemory = &recordRelease;
    // Three tiles of 512 KiB of text each make a page of a little over 1.5 MiB.
    QByteArray large = "<html><body><section>";
    for (int i = 0; i < 3; ++i)
        large += "<div class='tile'><img src='/i" + QByteArray::number(i) + ".jpg' alt='Card " + QByteArray::number(i)
                 + "'><p>" + QByteArray(512 * 1024, 'x') + "</p></div>";
    server.route("/large", {.body = large});
    server.route("/small", {.body = "<p id='x'> small </p>"});

    EXPECT_EQ(cards(page("/large"), "section", ".tile").size(), 3u);
    EXPECT_EQ(text(page("/large"), ".tile p").value_or("").size(), 512u * 1024);
    EXPECT_EQ(text(page("/small"), "#x"), "small");
    // One release for each of the two large reads and none for the small one. The count is checked
    // as soon as the calls return, so the memory must be handed back before the result is.
    EXPECT_EQ(releases, 2);
    EXPECT_FALSE(releasedOnCallingThread);
    // A bad selector still fails the call, thrown on the worker.
    EXPECT_THROW(text(page("/large"), "p["), ScrapingError);
    // Here the container is the bad selector, and the error has to cross from the worker to the
    // caller just as it does for text.
    EXPECT_THROW(cards(page("/large"), "p[", ""), ScrapingError);
}

// Every element's text is read as a slice of the page's normalised text: runs of white space
// across text runs and markup collapse, and an element's own text has no space at either end.
TEST(ScrapedCardReading, TextsAcrossRunsAndMarkupAreNormalisedPerElement)
{
    const QUrl page(QStringLiteral("https://pages.test/"));
    // If no card is found, an empty one is returned, so the comparisons fail with a message
    // instead of reading past the end of a vector.
    const auto read = [&](const std::string &html) {
        const auto document = HtmlDocument::parse(html);
        const std::vector<ScrapedMediaCard> found = extractScrapedCards(*document, page, "", ".tile");
        return found.empty() ? ScrapedMediaCard{} : found.front();
    };
    // The title spans a bold element, a line break and an ideographic space, and each run of white
    // space becomes one space. The loose "lead" and "tail" belong to none of the named elements
    // and must not show up in the fields.
    const ScrapedMediaCard card = read("<div class='tile'> lead <img src='/a.jpg'><p class='title'>  Big<b> news </b>\n"
                                       "\u3000today </p>tail<span class='rank'> 7 </span><span class=meta>  <i>12k</i>"
                                       "\t views </span></div>");
    EXPECT_EQ(card.title, "Big news today");
    EXPECT_EQ(card.badge, "7");
    EXPECT_EQ(card.subtitle, "12k views");
    // No titled element: the card's whole text, its first and last runs trimmed.
    EXPECT_EQ(read("<div class='tile'>\n  <img src='/a.jpg'> <b>one</b>two <i> three</i>\n</div>").title,
              "onetwo three");
    // A badge and title deep inside a card nested thousands deep are found as near the top.
    std::string deep = "<div class='tile'><img src='/a.jpg'>";
    // The divs are never closed, so each one contains those after it. 5,000 levels are still read
    // whole by the parser, as the selector tests show.
    for (int i = 0; i < 5000; ++i)
        deep += "<div> x";
    deep += "<span class='rank'>42</span><span class='caption'>Deep</span>";
    const ScrapedMediaCard nested = read(deep);
    EXPECT_EQ(nested.badge, "42");
    EXPECT_EQ(nested.title, "Deep");
}

// A page whose cards take too long to read keeps those read by then (none here) and says so.
TEST(ScrapedCardReading, StopsAtItsBudget)
{
    test::LogCapture log;
    const auto document =
        HtmlDocument::parse("<section><div class='tile'><img src='/a.jpg' alt='Card'></div></section>");
    const QUrl page(QStringLiteral("https://pages.test/"));
    EXPECT_EQ(extractScrapedCards(*document, page, "section", ".tile").size(), 1u);
    // A negative budget is used up before the first card, which tests the stop without any
    // waiting. The call above, with the default budget, shows that the same page does hold a card.
    EXPECT_TRUE(extractScrapedCards(*document, page, "section", ".tile", std::chrono::milliseconds(-1)).empty());
    EXPECT_TRUE(log.containsPrefix("[Scraping] Card reading stopped"));
}

} // namespace
} // namespace bruneld
