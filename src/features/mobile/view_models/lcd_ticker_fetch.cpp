/*
 * Fetches what the ticker scrolls: items from feeds, or a line of market quotes. Both fetchers are
 * coroutines that await httpGet with the same base headers, accept only status 200 and catch
 * standard exceptions raised by the request or the parsing. Feed bodies pass through decodeBody
 * before their items are extracted, while the quote body goes to its parser as raw bytes.
 */
#include "features/mobile/view_models/lcd_ticker_fetch.h"

#include "shared/http_fetch.h"

#include <QStringDecoder>

namespace bruneld {

namespace {

const HttpHeaders browserHeaders{{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/5.0")}};

} // namespace

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    // The search ignores case, but the name is cut from the original bytes, 8 being the length of
    // "charset=". From text/xml; Charset="UTF-8"; a=b the steps below leave UTF-8.
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        // An encoding name Qt does not know falls through to Latin-1, which has a character for
        // every byte.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

QCoro::Task<std::vector<FeedItem>> fetchFeedItems(QStringList feedUrls)
{
    std::vector<FeedItem> items;
    for (const QString &address : feedUrls) {
        // Checked between feeds, which are asked one after another. With 15 items the next feed is
        // still fetched; if it brings 12, the 27 are cut to 20 at the end.
        if (items.size() >= 20)
            break;
        try {
            const HttpResponse response = co_await httpGet(QUrl(address, QUrl::StrictMode), browserHeaders);
            if (response.status != 200)
                continue;
            for (FeedItem &item : extractFeedItems(decodeBody(response.body, response.contentType)))
                items.push_back(std::move(item));
        } catch (const std::exception &) {
            // One feed failing leaves the others.
        }
    }
    if (items.size() > 20)
        items.resize(20);
    co_return items;
}

// Gives nothing for unusable access, no symbols, no URL, a status other than 200 or an exception,
// so the caller cannot tell these apart.
QCoro::Task<std::optional<QString>> fetchMarketTape(MarketDataAccess access, QStringList symbols, QString separator)
{
    if (!access.usable || symbols.isEmpty())
        co_return std::nullopt;
    const std::optional<QUrl> url = marketQuoteUrl(access.endpoint, symbols);
    if (!url)
        co_return std::nullopt;
    // A copy, so the key never ends up in the headers shared with the feed requests.
    HttpHeaders headers = browserHeaders;
    // The key is sent only when its header has a name too; otherwise the request goes out without
    // it.
    if (!access.apiKey.empty() && !access.apiKeyHeader.trimmed().isEmpty())
        headers.append({access.apiKeyHeader.trimmed().toUtf8(), QByteArray::fromStdString(access.apiKey)});
    try {
        const HttpResponse response = co_await httpGet(*url, headers);
        if (response.status != 200)
            co_return std::nullopt;
        co_return marketTapeFromBody(response.body, separator);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace bruneld
