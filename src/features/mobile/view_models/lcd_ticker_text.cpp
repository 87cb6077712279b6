#include "features/mobile/view_models/lcd_ticker_text.h"

#include "domain/json_text.h"
#include "domain/json_values.h"
#include "shared/runtime/log.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

constexpr int kMaxFeedItems = 20;
constexpr int kMaxSymbols = 12;

QString textOf(const Json &payload, std::string_view key, Trim trim)
{
    return QString::fromStdString(readText(payload, key, trim).value_or(std::string()));
}

bool hasKey(const Json &payload, std::string_view key)
{
    return readText(payload, key, Trim::no).has_value();
}

QRegularExpression dotAll(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

QString fromCode(const QString &digits, int base)
{
    bool ok = false;
    const qulonglong code = digits.toULongLong(&ok, base);
    // One bad reference in an outside feed must not cost its other headlines.
    const bool usable = ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t character = usable ? static_cast<char32_t>(code) : U'\uFFFD';
    return QString::fromUcs4(&character, 1);
}

QString replaceReferences(const QString &text, const QRegularExpression &pattern, int base)
{
    QString out;
    qsizetype last = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += text.mid(last, match.capturedStart() - last);
        out += fromCode(match.captured(1), base);
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

} // namespace

LcdTickerSettings readLcdTickerSettings(const Json &payload)
{
    LcdTickerSettings settings;
    const QString source = textOf(payload, "source", Trim::yes);
    settings.source = !hasKey(payload, "source") || source == QStringLiteral("custom")
                          ? LcdTickerSettings::Source::custom
                      : source == QStringLiteral("market") ? LcdTickerSettings::Source::market
                                                           : LcdTickerSettings::Source::rss;
    if (hasKey(payload, "separator"))
        settings.separator = textOf(payload, "separator", Trim::no);
    if (const auto minutes = parseDecimalInteger(readText(payload, "refreshMinutes", Trim::yes).value_or("")))
        settings.refreshMinutes = static_cast<int>(std::clamp<std::int64_t>(*minutes, 1, 180));
    if (const auto speed = parseDecimalNumber(readText(payload, "scrollSpeed", Trim::yes).value_or("")))
        settings.scrollSpeed = std::clamp(*speed, 18.0, 90.0);
    settings.scrollsRight = textOf(payload, "scrollDirection", Trim::no) == QStringLiteral("right");
    for (const QString &line : textOf(payload, "rssUrl", Trim::yes).split(QLatin1Char('\n'))) {
        const QString url = line.trimmed();
        if (!url.isEmpty())
            settings.feedUrls << url;
    }
    for (const QString &part : textOf(payload, "symbols", Trim::yes).split(QLatin1Char(','))) {
        const QString symbol = part.trimmed();
        if (!symbol.isEmpty() && settings.symbols.size() < kMaxSymbols)
            settings.symbols << symbol;
    }
    settings.tapActionId = textOf(payload, "tapActionId", Trim::yes);
    return settings;
}

QString lcdTickerFallbackText(const Json &payload, const QString &label)
{
    const LcdTickerSettings settings = readLcdTickerSettings(payload);
    QString text;
    if (settings.source == LcdTickerSettings::Source::market) {
        if (textOf(payload, "marketItems", Trim::yes).isEmpty())
            return label;
        text = textOf(payload, "marketItems", Trim::no);
    } else {
        text = textOf(payload, "text", Trim::yes);
        if (text.isEmpty())
            return label;
    }
    return text.replace(QStringLiteral("\n"), settings.separator).replace(QStringLiteral("||"), settings.separator);
}

QString extractTagContent(const QString &text, const QString &tag)
{
    const QString name = QRegularExpression::escape(tag);
    const QRegularExpressionMatch match =
        dotAll(QStringLiteral("<") + name + QStringLiteral("[^>]*>(?:<!\\[CDATA\\[)?(.*?)(?:\\]\\]>)?</") + name
               + QStringLiteral(">"))
            .match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString decodeXmlEntities(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    static const QRegularExpression decimal(QStringLiteral("&#(\\d+);"));
    static const QRegularExpression hexadecimal(QStringLiteral("&#x([0-9a-fA-F]+);"));
    return replaceReferences(replaceReferences(out, decimal, 10), hexadecimal, 16);
}

std::vector<FeedItem> extractFeedItems(const QString &feed)
{
    std::vector<FeedItem> items;
    static const QRegularExpression rssItem = dotAll(QStringLiteral("<item[^>]*>(.*?)</item>"));
    for (auto matches = rssItem.globalMatch(feed); matches.hasNext() && int(items.size()) < kMaxFeedItems;) {
        const QString body = matches.next().captured(1);
        const QString title = extractTagContent(body, QStringLiteral("title"));
        if (!title.isEmpty())
            items.push_back(
                {decodeXmlEntities(title), decodeXmlEntities(extractTagContent(body, QStringLiteral("link")))});
    }
    if (!items.empty())
        return items;
    static const QRegularExpression atomEntry = dotAll(QStringLiteral("<entry[^>]*>(.*?)</entry>"));
    static const QRegularExpression atomLink = dotAll(QStringLiteral("<link[^>]*href=\"([^\"]*)\""));
    for (auto matches = atomEntry.globalMatch(feed); matches.hasNext() && int(items.size()) < kMaxFeedItems;) {
        const QString body = matches.next().captured(1);
        const QString title = extractTagContent(body, QStringLiteral("title"));
        const QRegularExpressionMatch link = atomLink.match(body);
        if (!title.isEmpty())
            items.push_back(
                {decodeXmlEntities(title), decodeXmlEntities(link.hasMatch() ? link.captured(1) : QString())});
    }
    return items;
}

QString formatMarketQuote(const Json &quote)
{
    const QString symbol = textOf(quote, "symbol", Trim::no);
    if (symbol.isEmpty())
        return {};
    QString name = symbol;
    for (const char *key : {"displayName", "shortName", "longName"}) {
        if (const Json *value = findKey(quote, key); value && !value->is_null()) {
            name = QString::fromStdString(readText(value, Trim::no).value_or(std::string()));
            break;
        }
    }
    if (name.size() > 12) {
        // Never half of a surrogate pair.
        const qsizetype cut = name.at(11).isHighSurrogate() ? 11 : 12;
        name = name.left(cut) + QStringLiteral("…");
    }
    const Json *price = findKey(quote, "regularMarketPrice");
    const Json *change = findKey(quote, "regularMarketChangePercent");
    const bool priceIsNumber = price && price->is_number() && std::isfinite(price->get<double>());
    const bool changeIsNumber = change && change->is_number() && std::isfinite(change->get<double>());
    const QString priceText = priceIsNumber
                                  ? QString::number(price->get<double>(), 'f', price->get<double>() >= 100 ? 0 : 2)
                                  : QStringLiteral("--");
    const QString changeText = changeIsNumber
                                   ? QString::number(std::abs(change->get<double>()), 'f', 2) + QStringLiteral("%")
                                   : QStringLiteral("--");
    const QString arrow = changeIsNumber && change->get<double>() < 0 ? QStringLiteral("▼") : QStringLiteral("▲");
    return symbol + QLatin1Char(' ') + name + QLatin1Char(' ') + priceText + QLatin1Char(' ') + arrow + changeText;
}

std::optional<QUrl> marketQuoteUrl(const QString &endpoint, const QStringList &symbols)
{
    const QString trimmedEndpoint = endpoint.trimmed();
    const QString joined = symbols.join(QLatin1Char(','));
    QUrl url;
    if (trimmedEndpoint.contains(QStringLiteral("{symbols}"))) {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(joined));
        url = QUrl(QString(trimmedEndpoint).replace(QStringLiteral("{symbols}"), encoded), QUrl::StrictMode);
    } else {
        url = QUrl(trimmedEndpoint, QUrl::StrictMode);
        if (url.isValid()) {
            QUrlQuery query(url);
            query.removeAllQueryItems(QStringLiteral("symbols"));
            query.addQueryItem(QStringLiteral("symbols"), QString::fromLatin1(QUrl::toPercentEncoding(joined)));
            url.setQuery(query);
        }
    }
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> marketTapeFromBody(const QByteArray &body, const QString &separator)
{
    Json root;
    try {
        root = parseJsonText(std::string_view(body.constData(), std::size_t(body.size())));
    } catch (const JsonTextError &error) {
        if (error.overBound())
            logLine("Mobile", std::string("Ignored a market quote reply: ") + error.what());
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const Json *response = findKey(root, "quoteResponse");
    const Json *result = response ? findKey(*response, "result") : nullptr;
    if (!result || !result->is_array())
        return std::nullopt;
    QStringList quotes;
    for (const Json &quote : *result) {
        if (!quote.is_object())
            continue;
        const QString text = formatMarketQuote(quote);
        if (!text.isEmpty())
            quotes << text;
    }
    if (quotes.isEmpty())
        return std::nullopt;
    return quotes.join(separator);
}

} // namespace bruneld
