/*
 * Checks how a typed text becomes a request and how the answer becomes icon addresses. The first
 * tests parse texts without a network: relative picture addresses are completed from the page's
 * own address, and search hits count only when their link stays on the site. The later ones send
 * requests to a local server and run each task to its end, which brings in status codes, time
 * limits and refused connections. A failed search gives no value instead of a list, while a
 * submitted address ends as found, notFound or unreachable.
 */
#include "features/host/presentation/action_editor/icons/icon_search.h"
#include "test_paths.h"

#include "support/local_http_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>

#include <chrono>
#include <string>

namespace bruneld {
namespace {

using test::LocalHttpServer;
using test::runTask;

// A file that cannot be opened fails the test by name, but the function still returns, with an
// empty text. ASSERT would need a function that returns void.
std::string fixture(const char *name)
{
    QFile file(QStringLiteral(BRUNELD_TEST_DATA_DIR "/features/host/presentation/action_editor/fixtures/")
               + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// Only parsed and compared; no request goes to it. Its port matters to the 8081 row below.
const IconSite localSite = IconSite::fromRoot(QStringLiteral("http://127.0.0.1:8080/"));
const QUrl localSearchPage(QStringLiteral("http://127.0.0.1:8080/?s=controller&lang=en"));

TEST(IconSearch, SearchPageUrl)
{
    const IconSite standard = IconSite::standard();
    EXPECT_EQ(standard.root.toString(), QStringLiteral("https://icooon-mono.com/"));
    // Text is trimmed, inner spaces become + and a typed + becomes %2B, so the two stay apart:
    // "c++ & x" turns into c%2B%2B+%26+x. A bare & or # would end the value early. Blank text
    // leaves out s altogether instead of sending it empty.
    const struct
    {
        const char *text;
        const char *expected;
    } rows[] = {
        {"controller", "https://icooon-mono.com/?s=controller&lang=en"},
        {"  game controller ", "https://icooon-mono.com/?s=game+controller&lang=en"},
        {"", "https://icooon-mono.com/?lang=en"},
        {"   ", "https://icooon-mono.com/?lang=en"},
        {"a~b-c_d.e", "https://icooon-mono.com/?s=a~b-c_d.e&lang=en"},
        {"c++ & x=1/?#", "https://icooon-mono.com/?s=c%2B%2B+%26+x%3D1%2F%3F%23&lang=en"},
        {"ゲーム", "https://icooon-mono.com/?s=%E3%82%B2%E3%83%BC%E3%83%A0&lang=en"},
    };
    // Compares the encoded bytes, since a QUrl's readable form may decode percent escapes and hide
    // a missing one.
    for (const auto &row : rows)
        EXPECT_EQ(iconSearchPageUrl(QString::fromUtf8(row.text), standard).toEncoded(), QByteArray(row.expected))
            << row.text;
    // The root of a local site, port and all.
    EXPECT_EQ(iconSearchPageUrl(QStringLiteral("pad"), localSite).toEncoded(),
              QByteArray("http://127.0.0.1:8080/?s=pad&lang=en"));
}

TEST(IconSearch, SearchPageResults)
{
    const auto results = parseIconSearchResults(fixture("icon_search_page.html"), localSearchPage, localSite);
    // Hits come in page order, one for each linked page. The whole list is compared, so a link
    // that should have been skipped fails the test as much as a missing hit. In the third title
    // the run of blanks stays: it is not collapsed into one.
    const std::vector<IconSearchResult> expected = {
        // The second anchor to the same page adds nothing.
        {QStringLiteral("Game controller"), QStringLiteral("http://127.0.0.1:8080/i/icon_101/icon_1010_64.png")},
        // The picture sits beside the link, in data-lazy-src, relative.
        {QStringLiteral("Joystick"), QStringLiteral("http://127.0.0.1:8080/i/icon_103.png")},
        // No alt: the anchor's text, line breaks as spaces.
        {QStringLiteral("Retro         pad"), QStringLiteral("http://127.0.0.1:8080/i/106.png")},
        // A data: placeholder in src gives way to data-src.
        {QStringLiteral("Lazy pad"), QStringLiteral("http://127.0.0.1:8080/i/107.png")},
        {QStringLiteral("コントローラー"), QStringLiteral("http://127.0.0.1:8080/i/109.png")},
    };
    // Not listed: the root and home links, another host, an empty src, an empty alt, a file:
    // picture, a link met before without a picture, script and empty links, result pages.
    EXPECT_EQ(results, expected);
}

TEST(IconSearch, SearchPageLimitsTheList)
{
    std::string page = "<ul>";
    for (int i = 0; i < 45; ++i) {
        const std::string n = std::to_string(i);
        // Every entry has its own link, picture and title, so none can fall out as a repeat and
        // only the limit shortens the list.
        page += "<li><a href='/archives/" + n + "'><img src='/i/" + n + ".png' alt='Icon " + n + "'></a></li>";
    }
    page += "</ul>";
    const auto results = parseIconSearchResults(page, localSearchPage, localSite);
    ASSERT_EQ(results.size(), iconSearchResultLimit);
    EXPECT_EQ(results.front().title, QStringLiteral("Icon 0"));
    // Counting starts at 0, so the first 30 of the 45 entries end with number 29.
    EXPECT_EQ(results.back().title, QStringLiteral("Icon 29"));
}

TEST(IconSearch, LinksCountOnlyOnTheSite)
{
    // Host and port are matched as parts of the address. A plain text comparison would let
    // 127.0.0.1.example.net through as a prefix, and the https row through because its path holds
    // the site. On the site itself, the root, the result pages and searches do not count as icons
    // either.
    const struct
    {
        const char *href;
        bool counts;
    } rows[] = {
        {"/archives/1", true},
        {"http://127.0.0.1:8080/archives/1", true},
        {"http://127.0.0.1:8081/archives/1", false},        // another port
        {"http://127.0.0.1.example.net/archives/1", false}, // the host only as a prefix
        {"https://other.example/127.0.0.1:8080/x", false},  // the site only in the path
        {"/page/3/", false},
        {"/", false},
        {"http://127.0.0.1:8080", false},
        {"/?s=pad&lang=en", false},
        {"ftp://127.0.0.1:8080/archives/1", false},
    };
    for (const auto &row : rows) {
        const std::string page = std::string("<a href='") + row.href + "'><img src='/i/1.png' alt='One'></a>";
        EXPECT_EQ(parseIconSearchResults(page, localSearchPage, localSite).size(), row.counts ? 1u : 0u) << row.href;
    }
}

TEST(IconSearch, DirectImageAddress)
{
    // The extension is looked for at the end of the path, whatever its case, so a query or
    // fragment behind it does no harm: Pad.PNG?x=1 counts, ?file=a.png does not. Apart from outer
    // blanks, the address comes back as typed, with capitals, query and fragment.
    const struct
    {
        const char *text;
        const char *expected; // nullptr: none
    } rows[] = {
        {"https://example.org/pics/Pad.PNG?x=1", "https://example.org/pics/Pad.PNG?x=1"},
        {"  https://example.org/a.jpeg  ", "https://example.org/a.jpeg"},
        {"https://example.org/a.JPG", "https://example.org/a.JPG"},
        {"https://example.org/a.webp#top", "https://example.org/a.webp#top"},
        {"https://example.org/a.gif", "https://example.org/a.gif"},
        {"https://example.org/a.svg", "https://example.org/a.svg"},
        {"https://example.org/a.bmp", nullptr},
        {"https://example.org/?file=a.png", nullptr}, // the extension must end the path
        {"https://example.org/apng", nullptr},
        {"example.org/a.png", nullptr}, // no scheme
        {"", nullptr},
    };
    for (const auto &row : rows) {
        const auto address = directImageAddress(QString::fromUtf8(row.text));
        // A null pointer has to be sorted out first: fromUtf8 would turn it into a null QString,
        // which is still a value and not nullopt.
        if (row.expected)
            EXPECT_EQ(address, QString::fromUtf8(row.expected)) << row.text;
        else
            EXPECT_EQ(address, std::nullopt) << row.text;
    }
}

TEST(IconSearch, IconPageImage)
{
    // The page lies under /archives/, so a.png becomes /archives/a.png, while /i/lazy.png starts
    // from the root.
    const QUrl page(QStringLiteral("http://127.0.0.1:8080/archives/101"));
    // og:image comes first, and the first img steps in when it is missing, empty or not a web
    // address. Only that one img is tried: an empty src there gives nothing, even with a good
    // second img. Unlike a hit's link, the picture may lie on another host.
    const struct
    {
        const char *name;
        const char *html;
        const char *expected; // nullptr: none
    } rows[] = {
        {"og:image, relative", "<meta property='og:image' content='/i/101_512.png'><img src='/x.png'>",
         "http://127.0.0.1:8080/i/101_512.png"},
        {"og:image on another host", "<meta property='og:image' content='https://cdn.example/a.png'>",
         "https://cdn.example/a.png"},
        {"empty og:image: the first img", "<meta property='og:image' content=''><img data-src='/i/lazy.png'>",
         "http://127.0.0.1:8080/i/lazy.png"},
        {"file: og:image: the first img", "<meta property='og:image' content='file:///etc/passwd'><img src='a.png'>",
         "http://127.0.0.1:8080/archives/a.png"},
        {"javascript: og:image and img", "<meta property='og:image' content='javascript:alert(1)'><img src='data:x'>",
         nullptr},
        {"other meta only", "<meta property='og:title' content='/t.png'><img src='/i/first.png'><img src='/i/2.png'>",
         "http://127.0.0.1:8080/i/first.png"},
        {"first img with an empty src", "<img src=''><img src='/i/second.png'>", nullptr},
        {"no picture", "<p>Nothing</p>", nullptr},
    };
    for (const auto &row : rows) {
        const auto address = iconPageImageAddress(row.html, page);
        if (row.expected)
            EXPECT_EQ(address, QString::fromUtf8(row.expected)) << row.name;
        else
            EXPECT_EQ(address, std::nullopt) << row.name;
    }
}

class IconSearchFetch : public ::testing::Test
{
protected:
    IconSearchFetch() { limits.timeLimit = std::chrono::milliseconds(2000); }

    IconSite site() const { return IconSite::fromRoot(server.url(QStringLiteral("/"))); }

    LocalHttpServer server;
    HttpFetchLimits limits;
};

TEST_F(IconSearchFetch, SearchSendsTheQueryAndReadsTheHits)
{
    server.route("/", {.body = QByteArray::fromStdString(fixture("icon_search_page.html"))});
    const auto results = runTask(fetchIconSearchResults(QStringLiteral("game controller"), site(), limits));
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 5u);
    EXPECT_EQ(results->front().imageUrl, server.url(QStringLiteral("/i/icon_101/icon_1010_64.png")));

    ASSERT_TRUE(runTask(fetchIconSearchResults(QString(), site(), limits)));
    ASSERT_EQ(server.requests().size(), 2);
    // Matching up to the line end proves that nothing follows lang=en in the request.
    EXPECT_TRUE(server.requests()[0].startsWith("GET /?s=game+controller&lang=en HTTP/1.1\r\n"))
        << server.requests()[0].toStdString();
    EXPECT_TRUE(server.requests()[0].contains("\r\nUser-Agent: Mozilla/5.0"));
    EXPECT_TRUE(server.requests()[1].startsWith("GET /?lang=en HTTP/1.1\r\n")) << server.requests()[1].toStdString();
}

TEST_F(IconSearchFetch, SearchFailures)
{
    // The body is a full result page, so only the status can make this search fail.
    server.route("/", {.status = 500, .body = QByteArray::fromStdString(fixture("icon_search_page.html"))});
    EXPECT_EQ(runTask(fetchIconSearchResults(QStringLiteral("pad"), site(), limits)), std::nullopt);

    limits.timeLimit = std::chrono::milliseconds(150);
    // Takes the place of the 500 answer on the same path; this search ends through the 150 ms
    // limit.
    server.route("/", {.hang = true});
    EXPECT_EQ(runTask(fetchIconSearchResults(QStringLiteral("pad"), site(), limits)), std::nullopt);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Port 0 let the system pick a free port. It has to be read before close(), after which
    // serverPort() returns 0; once closed, a connection to it is refused.
    const auto port = closed.serverPort();
    closed.close();
    const IconSite refused = IconSite::fromRoot(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    EXPECT_EQ(runTask(fetchIconSearchResults(QStringLiteral("pad"), refused, limits)), std::nullopt);
}

TEST_F(IconSearchFetch, UseUrl)
{
    using Outcome = IconAddressResolution::Outcome;
    server.route("/archives/og", {.body = "<meta property='og:image' content='/i/og.png'><img src='/i/first.png'>"});
    server.route("/archives/file", {.body = "<meta property='og:image' content='file:///etc/passwd'>"
                                            "<img src='/i/first.png'>"});
    server.route("/archives/none", {.body = "<p>No picture</p>"});
    // The error page holds a usable img, so the status alone makes it notFound. A server that
    // answers with 404 does not count as unreachable.
    server.route("/archives/gone", {.status = 404, .body = "<img src='/i/first.png'>"});
    // Reads limits on each call, so the shorter limit set further down applies to the last one.
    const auto resolve = [this](const QString &text) { return runTask(resolveIconImageAddress(text, site(), limits)); };

    auto found = resolve(QStringLiteral(" ") + server.url(QStringLiteral("/archives/og")) + QStringLiteral(" "));
    EXPECT_EQ(found.outcome, Outcome::found);
    EXPECT_EQ(found.address, server.url(QStringLiteral("/i/og.png")));
    EXPECT_TRUE(server.requests().back().contains("\r\nUser-Agent: Mozilla/5.0"));

    found = resolve(server.url(QStringLiteral("/archives/file")));
    EXPECT_EQ(found.outcome, Outcome::found);
    EXPECT_EQ(found.address, server.url(QStringLiteral("/i/first.png")));

    EXPECT_EQ(resolve(server.url(QStringLiteral("/archives/none"))).outcome, Outcome::notFound);
    EXPECT_EQ(resolve(server.url(QStringLiteral("/archives/gone"))).outcome, Outcome::notFound);

    // Picture addresses are taken as they are, without a request.
    const auto requestsBefore = server.requests().size();
    found = resolve(QStringLiteral("https://example.org/Pad.PNG?x=1"));
    EXPECT_EQ(found.outcome, Outcome::found);
    EXPECT_EQ(found.address, QStringLiteral("https://example.org/Pad.PNG?x=1"));
    // Pages off the site and texts without a scheme are not fetched.
    EXPECT_EQ(resolve(QStringLiteral("https://example.org/archives/og")).outcome, Outcome::notFound);
    EXPECT_EQ(resolve(QStringLiteral("127.0.0.1/archives/og")).outcome, Outcome::notFound);
    EXPECT_EQ(resolve(QStringLiteral("   ")).outcome, Outcome::notFound);
    // None of the four texts above may cost a request.
    EXPECT_EQ(server.requests().size(), requestsBefore);

    limits.timeLimit = std::chrono::milliseconds(150);
    server.route("/archives/slow", {.hang = true});
    // Silence up to the limit is told apart from a page without a picture; the dialog's state has
    // a different message for each.
    EXPECT_EQ(resolve(server.url(QStringLiteral("/archives/slow"))).outcome, Outcome::unreachable);
}

} // namespace
} // namespace bruneld
