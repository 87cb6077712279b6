/*
 * Fetches a web page and reads either one element's text or a list of cards from it. The
 * coroutines do the fetching and then hand the response over to a worker, where it is decoded,
 * parsed, read and freed. An address that is blank or no web address, or a status other than 200,
 * gives an empty result, while failed fetches and invalid selectors become ScrapingError. When a
 * quote page yields no text for the selector, its symbol is taken from the address and the price
 * is asked of the quote service instead.
 */
#include "shared/scraping/scraping.h"

#include "domain/json.h"
#include "domain/json_text.h"
#include "domain/json_values.h"
#include "shared/off_thread.h"
#include "shared/payloads/scraping_payload.h"
#include "shared/scraping/css_selector.h"
#include "shared/scraping/html_document.h"
#include "shared/scraping/scraped_card_extraction.h"

#include <QStringDecoder>
#include <QUrlQuery>

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

namespace bruneld {

namespace {

const HttpHeaders browserHeaders{{"User-Agent", "Mozilla/5.0"}};

struct ScrapingResponse
{
    QUrl url; // as requested: resolves relative links, recognises quote pages
    QByteArray body;
    QByteArray contentType;
};

// A page's tree takes some thirty times its size: from this size on, what it leaves freed is
// worth handing back.
constexpr qsizetype kLargePageBytes = 128 * 1024;

// Pages are read two at a time at most: each holds its whole tree while it is read.
const OffThreadLane &pageReadingLane()
{
    // Static, so text and card reads share the one lane and its limit of two.
    static const OffThreadLane lane(2);
    return lane;
}

CssSelector parseSelector(const std::string &selector)
{
    try {
        return CssSelector::parse(selector);
    } catch (const CssSelectorError &error) {
        throw ScrapingError(error.what());
    }
}

// The address is taken by value because the coroutine may still need it after the caller's own
// copy is gone.
QCoro::Task<HttpResponse> get(QUrl url, HttpFetchLimits limits)
{
    try {
        // Awaited inside the try block: handing the task on unawaited would let HttpFetchError
        // pass by the handler.
        co_return co_await httpGet(std::move(url), browserHeaders, limits);
    } catch (const HttpFetchError &error) {
        throw ScrapingError(error.what());
    }
}

// The body as UTF-8: the charset of the Content-Type header, else a BOM or <meta charset>,
// else UTF-8. A charset this build cannot decode is read as UTF-8.
std::string htmlBodyAsUtf8(const QByteArray &body, const QByteArray &contentTypeHeader)
{
    QStringDecoder decoder;
    const QByteArray contentType = contentTypeHeader.toLower();
    if (qsizetype at = contentType.indexOf("charset="); at >= 0) {
        // 8 is the length of "charset=". From 'text/html; charset="Shift_JIS"; x' this leaves the
        // name shift_jis: cut at the semicolon, trimmed, then stripped of its quotes.
        QByteArray name = contentType.mid(at + 8);
        if (qsizetype end = name.indexOf(';'); end >= 0)
            name.truncate(end);
        name = name.trimmed();
        if (name.size() >= 2 && (name.startsWith('"') || name.startsWith('\'')))
            name = name.mid(1, name.size() - 2);
        decoder = QStringDecoder(name.constData());
    }
    // Reached both when the header names no charset and when it names one the decoder does not
    // know.
    if (!decoder.isValid())
        decoder = QStringDecoder::decoderForHtml(body);
    // UTF-8 bodies are returned byte for byte, without the detour through QString. Dropping the
    // hyphen lets "UTF-8" and "utf8" compare equal.
    if (!decoder.isValid() || QByteArray(decoder.name()).toLower().replace('-', "") == "utf8")
        return body.toStdString();
    const QString text = decoder.decode(body);
    return text.toUtf8().toStdString();
}

QCoro::Task<std::optional<ScrapingResponse>> fetchScrapingResponse(std::string address, HttpFetchLimits limits)
{
    const std::string text = trimmed(address);
    if (text.empty())
        co_return std::nullopt;
    // The trimmed address is what gets parsed and later serves as the base for relative links.
    const QUrl url(QString::fromStdString(text));
    // Only web pages are pages: a file: or other address is never read.
    if (!isWebUrl(url))
        co_return std::nullopt;
    HttpResponse response = co_await get(url, limits);
    if (response.status != 200)
        co_return std::nullopt;
    co_return ScrapingResponse{
        .url = url, .body = std::move(response.body), .contentType = std::move(response.contentType)};
}

// Parses the page and reads it with `read` on a worker; the body, its text and its tree are all
// freed there, and a large page's memory handed back.
template <typename Read>
auto readPageOffThread(ScrapingResponse page, void (*releaseFreedMemory)(), Read read)
{
    return offThread(
        [page = std::move(page), releaseFreedMemory, read = std::move(read)]() mutable {
            // Must be read before the body is moved out below; afterwards the size is 0.
            const bool large = page.body.size() >= kLargePageBytes;
            // The inner lambda is called at once so that the document is destroyed when it
            // returns. Only then can releaseFreedMemory hand back what the tree occupied. The
            // result must own its data, since the elements are gone by that time.
            auto result = [&] {
                std::unique_ptr<HtmlDocument> document;
                {
                    // Takes the bytes out of the page so that they are freed at the end of this
                    // block, before the reading starts, rather than held alongside the tree.
                    const QByteArray body = std::exchange(page.body, {});
                    document = HtmlDocument::parse(htmlBodyAsUtf8(body, page.contentType));
                }
                return read(*document, page.url);
            }();
            if (large && releaseFreedMemory)
                releaseFreedMemory();
            return result;
        },
        {.lane = &pageReadingLane()});
}

// Plain functions, not lambdas inside the coroutines: g++ 12 destroys a lambda's captures made in
// a co_await expression twice.
QFuture<std::optional<std::string>> selectTextOffThread(ScrapingResponse page, std::string query,
                                                        void (*releaseFreedMemory)())
{
    return readPageOffThread(
        std::move(page), releaseFreedMemory,
        [query = std::move(query)](const HtmlDocument &document, const QUrl &) -> std::optional<std::string> {
            // Only the first match counts. If its text is blank there is no result, even when
            // later matches have some.
            if (const HtmlElement *element = parseSelector(query).selectFirst(document.elements())) {
                std::string text = normalizeScrapedText(element->textContent());
                if (!text.empty())
                    return text;
            }
            return std::nullopt;
        });
}

QFuture<std::vector<ScrapedMediaCard>> extractCardsOffThread(ScrapingResponse page, std::string container,
                                                             std::string items, void (*releaseFreedMemory)())
{
    return readPageOffThread(
        std::move(page), releaseFreedMemory,
        [container = std::move(container), items = std::move(items)](const HtmlDocument &document, const QUrl &url) {
            // The conversion to ScrapingError happens on the worker, as parseSelector does for
            // text, so both kinds of reading report a bad selector the same way.
            try {
                return extractScrapedCards(document, url, container, items);
            } catch (const CssSelectorError &error) {
                throw ScrapingError(error.what());
            }
        });
}

// The leading slash gives an empty first segment: "/quote/ABC" becomes "", "quote", "ABC".
QStringList pathSegments(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
}

// "quote" must be a whole path segment, so "/quotes/ABC" is not a quote page.
bool isYahooQuotePage(const QUrl &url)
{
    return url.host().toLower().contains(QLatin1String("yahoo")) && pathSegments(url).contains(QLatin1String("quote"));
}

// Form-style decoding, so "+" in a query reads as a space.
QString queryParameter(const QUrl &url, const QString &key)
{
    // Split while still encoded: an "&" or "=" written as %26 or %3D inside a value does not cut
    // it. The first pair with the key wins.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString name = pair.left(equals < 0 ? pair.size() : equals);
        auto decode = [](QString part) {
            // Plus signs are replaced before percent-decoding, so an encoded plus survives:
            // "a%2Bb+c" gives "a+b c".
            return QUrl::fromPercentEncoding(part.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        if (decode(name) == key)
            return equals < 0 ? QString() : decode(pair.mid(equals + 1));
    }
    return {};
}

std::string extractYahooQuoteSymbol(const QUrl &url)
{
    QStringList segments = pathSegments(url);
    // Without the empty segments, a doubled or trailing slash does no harm: "/quote//ABC/" still
    // gives "ABC", and "/quote/" goes on to the query.
    segments.removeAll(QString());
    const qsizetype quote = segments.indexOf(QLatin1String("quote"));
    if (quote >= 0 && quote + 1 < segments.size())
        return segments[quote + 1].trimmed().toStdString();
    // Used only to see whether a key is present; the value comes from queryParameter because
    // QUrlQuery leaves "+" as it is. A "p" that is present but empty gives "", and "symbol" is not
    // tried.
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("p")))
        return queryParameter(url, QStringLiteral("p")).trimmed().toStdString();
    if (query.hasQueryItem(QStringLiteral("symbol")))
        return queryParameter(url, QStringLiteral("symbol")).trimmed().toStdString();
    return {};
}

// Fixed decimals rounded halves away from zero on the exact binary value, as 1234.5 -> "1235"
// and 123.25 -> "123.3" need (printf rounds such ties to even).
std::string formatFixed(double value, int decimals)
{
    // A double has at most 309 digits before the point and 1074 after it, so 1100 decimals write
    // it exactly, and the 1410 characters fit the buffer.
    char buffer[1600];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 1100);
    std::string exact(buffer, result.ptr);
    const std::size_t point = exact.find('.');
    // The digits are kept without the point so that a carry can run through them. 123.25 with one
    // decimal gives "1232"; the next digit is 5, so it becomes "1233" and then "123.3".
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
    if (exact[point + 1 + decimals] >= '5') {
        // Trailing nines turn to zeros and the digit before them goes up by one. If all were nines
        // a 1 is put in front: 9.999 with two decimals goes from "999" to "1000", then "10.00".
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // Counted from the end, so the point is right even after a carry has added a digit.
    if (decimals > 0)
        digits.insert(digits.size() - decimals, ".");
    return (value < 0 ? "-" : "") + digits;
}

std::string formatQuotePrice(const Json &price)
{
    const double magnitude = std::fabs(price.get<double>());
    // Chosen from the value before rounding: 999.96 gets one decimal and becomes "1000.0", not
    // "1000".
    const int decimals = magnitude >= 1000 ? 0 : magnitude >= 100 ? 1 : 2;
    // Integers keep their own digits and only get zeros appended: 150 gives "150.0", 42 gives
    // "42.00".
    if (price.is_number_integer() || price.is_number_unsigned())
        return readText(&price, Trim::no).value_or(std::string())
               + (decimals > 0 ? "." + std::string(decimals, '0') : std::string());
    return formatFixed(price.get<double>(), decimals);
}

// Treats a JSON null like a missing key, so that the next price field gets its turn. The pointer
// leads into the map and is valid as long as the map is.
const Json *presentValue(const Json &map, std::string_view key)
{
    const Json *value = findKey(map, key);
    return value && !value->is_null() ? value : nullptr;
}

QCoro::Task<std::optional<std::string>> fetchYahooQuoteFallback(QUrl page, ScrapingSettings settings)
{
    if (!isYahooQuotePage(page))
        co_return std::nullopt;
    const std::string symbol = extractYahooQuoteSymbol(page);
    if (symbol.empty())
        co_return std::nullopt;

    // Scheme, host and port come from the settings; only the path and the query are set here.
    QUrl service = settings.quoteService;
    service.setPath(QStringLiteral("/v7/finance/quote"));
    // The symbol is percent-encoded so that it stays one value: "A&B" is sent as "A%26B".
    service.setQuery(QStringLiteral("symbols=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(symbol))),
                     QUrl::StrictMode);
    const HttpResponse response = co_await get(service, settings.limits);
    if (response.status != 200)
        co_return std::nullopt;

    co_return quoteAnswerPrice(response.body, symbol);
}

} // namespace

// Throws ScrapingError only if the body is no usable JSON; well-formed JSON without a usable price
// gives no value. Only the first result is looked at.
std::optional<std::string> quoteAnswerPrice(const QByteArray &body, const std::string &symbol)
{
    Json answer;
    try {
        answer = parseJsonText(std::string_view(body.constData(), std::size_t(body.size())));
    } catch (const JsonTextError &error) {
        throw ScrapingError("The quote service answered with no usable JSON for " + symbol + ": " + error.what());
    }
    const Json *quoteResponse = findKey(answer, "quoteResponse");
    const Json *results = quoteResponse ? findKey(*quoteResponse, "result") : nullptr;
    if (!results || !results->is_array() || results->empty() || !results->front().is_object())
        return std::nullopt;
    const Json &quote = results->front();

    // Market price, then bid, then ask: a null market price with a bid of 99.5 gives "99.50".
    const Json *price = presentValue(quote, "regularMarketPrice");
    if (!price)
        price = presentValue(quote, "bid");
    if (!price)
        price = findKey(quote, "ask");
    if (price && price->is_number())
        return formatQuotePrice(*price);
    // Reached when the chosen value is no number. A market price given as text is then returned
    // trimmed but otherwise unchanged; a bid or ask in text form is not used.
    const Json *regular = presentValue(quote, "regularMarketPrice");
    if (!regular)
        return std::nullopt;
    std::string text = readText(regular, Trim::yes).value_or(std::string());
    if (text.empty())
        return std::nullopt;
    return text;
}

QCoro::Task<std::optional<std::string>> fetchScrapedText(std::string url, std::string selector,
                                                         ScrapingSettings settings)
{
    const std::string address = trimmed(url);
    const std::string query = normalizeScrapingSelector(selector);
    if (address.empty() || query.empty())
        co_return std::nullopt;
    std::optional<ScrapingResponse> page = co_await fetchScrapingResponse(address, settings.limits);
    if (!page)
        co_return std::nullopt;
    // Copied before the page is moved to the worker, as the fallback still needs the address.
    const QUrl pageUrl = page->url;
    QFuture<std::optional<std::string>> reading =
        selectTextOffThread(std::move(*page), query, settings.releaseFreedMemory);
    // The worker owns the response now; nothing of it stays in the coroutine while it waits.
    page.reset();
    std::optional<std::string> text = co_await reading;
    if (text)
        co_return text;
    // Only a page that was fetched and read without finding text gets here; a failed status has
    // already ended the call.
    co_return co_await fetchYahooQuoteFallback(pageUrl, std::move(settings));
}

QCoro::Task<std::vector<ScrapedMediaCard>> fetchScrapedCards(std::string url, std::string containerSelector,
                                                             std::string itemSelector, ScrapingSettings settings)
{
    std::optional<ScrapingResponse> page = co_await fetchScrapingResponse(std::move(url), settings.limits);
    if (!page)
        co_return std::vector<ScrapedMediaCard>{};
    // Both selectors may be empty: the cards are then derived from the page's body.
    QFuture<std::vector<ScrapedMediaCard>> reading =
        extractCardsOffThread(std::move(*page), normalizeScrapingSelector(containerSelector),
                              normalizeScrapingSelector(itemSelector), settings.releaseFreedMemory);
    page.reset();
    co_return co_await reading;
}

} // namespace bruneld
