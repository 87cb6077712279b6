#include "features/mobile/services/lcd_ticker_fetch.h"

#include "shared/off_thread.h"
#include "shared/scraping/http_fetch.h"

#include <QStringDecoder>

namespace bruneld {

namespace {

const HttpHeaders browserHeaders{{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/5.0")}};

// Feeds and quote answers are small; a larger body is no feed.
constexpr qint64 maxTickerBodyBytes = 2 * 1024 * 1024;

QByteArray unquoted(QByteArray name)
{
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.mid(1, name.size() - 2);
    return name.trimmed();
}

QByteArray contentTypeCharset(const QByteArray &contentType)
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at < 0)
        return {};
    QByteArray charset = contentType.mid(at + 8);
    const qsizetype end = charset.indexOf(';');
    if (end >= 0)
        charset.truncate(end);
    return unquoted(charset);
}

// The encoding named in an XML declaration at the very start of the body (after a BOM).
QByteArray xmlDeclarationEncoding(const QByteArray &body)
{
    QByteArray head = body.left(256);
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    if (!head.startsWith("<?xml"))
        return {};
    head.truncate(head.indexOf("?>"));
    const qsizetype at = head.indexOf("encoding");
    if (at < 0)
        return {};
    QByteArray rest = head.mid(at + 8).trimmed();
    if (!rest.startsWith('='))
        return {};
    rest = rest.mid(1).trimmed();
    if (rest.isEmpty() || (rest.front() != '"' && rest.front() != '\''))
        return {};
    const qsizetype close = rest.indexOf(rest.front(), 1);
    return close < 0 ? QByteArray() : unquoted(rest.left(close + 1));
}

// Feeds are read one at a time, so a deck full of tickers leaves the pool to the others.
const OffThreadLane &feedReadingLane()
{
    static const OffThreadLane lane(1);
    return lane;
}

// A plain function, so that the capturing lambda is not made in a co_await (docs/coroutines.md).
QFuture<std::vector<FeedItem>> readFeedOffThread(QByteArray body, QByteArray contentType)
{
    // A 2 MiB feed takes long enough to be felt: never on the GUI thread.
    return offThread([body = std::move(body),
                      contentType = std::move(contentType)] { return extractFeedItems(decodeBody(body, contentType)); },
                     {.lane = &feedReadingLane()});
}

} // namespace

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset = contentTypeCharset(contentType);
    if (charset.isEmpty())
        charset = xmlDeclarationEncoding(body);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    // Feeds are XML, whose default is UTF-8.
    return QString::fromUtf8(body);
}

QCoro::Task<std::vector<FeedItem>> fetchFeedItems(QStringList feedUrls)
{
    std::vector<FeedItem> items;
    for (const QString &address : feedUrls) {
        if (items.size() >= 20)
            break;
        try {
            const HttpFetchLimits limits{.maxBodyBytes = maxTickerBodyBytes};
            const HttpResponse response = co_await httpGet(QUrl(address, QUrl::StrictMode), browserHeaders, limits);
            if (response.status != 200)
                continue;
            QFuture<std::vector<FeedItem>> reading = readFeedOffThread(response.body, response.contentType);
            std::vector<FeedItem> read = co_await reading;
            for (FeedItem &item : read)
                items.push_back(std::move(item));
        } catch (const std::exception &) {
            // One feed failing leaves the others.
        }
    }
    if (items.size() > 20)
        items.resize(20);
    co_return items;
}

QCoro::Task<std::optional<QString>> fetchMarketTape(MarketDataAccess access, QStringList symbols, QString separator)
{
    if (!access.usable || symbols.isEmpty())
        co_return std::nullopt;
    const std::optional<QUrl> url = marketQuoteUrl(access.endpoint, symbols);
    if (!url)
        co_return std::nullopt;
    HttpHeaders headers = browserHeaders;
    if (!access.apiKey.empty() && !access.apiKeyHeader.trimmed().isEmpty())
        headers.append({access.apiKeyHeader.trimmed().toUtf8(), QByteArray::fromStdString(access.apiKey)});
    try {
        // The answer of another host would have the key handed to it: refused, no data.
        const HttpFetchLimits limits{.maxBodyBytes = maxTickerBodyBytes, .sameHostRedirectsOnly = true};
        const HttpResponse response = co_await httpGet(*url, headers, limits);
        if (response.status != 200)
            co_return std::nullopt;
        co_return marketTapeFromBody(response.body, separator);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace bruneld
