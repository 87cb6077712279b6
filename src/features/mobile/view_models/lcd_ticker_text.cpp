/*
 * Turns a ticker tile's payload, and the feed and quote replies behind it, into plain values and
 * text. Settings come out of the payload clamped and split, and the fallback text builds on them.
 * Feed text is mended first, then streamed through an XML reader, and the titles and links found
 * are decoded once more before they become items. A quote reply is parsed, its quotes are
 * formatted one by one, and the strings are joined into one tape. No changing state is kept
 * between calls, and unusable input is answered with defaults, placeholders, empty values or fewer
 * items.
 */
#include "features/mobile/view_models/lcd_ticker_text.h"

#include "domain/json_text.h"
#include "domain/json_values.h"
#include "shared/runtime/log.h"

#include "shared/runtime/log.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

constexpr int kMaxFeedItems = 20;
// Caps both the symbols read from the payload and the quotes put on a tape, so the two limits move
// together.
constexpr int kMaxSymbols = 12;

QString textOf(const Json &payload, std::string_view key, Trim trim)
{
    // A value that cannot be read becomes "", so callers that must tell that apart from a real
    // text ask hasKey as well.
    return QString::fromStdString(readText(payload, key, trim).value_or(std::string()));
}

bool hasKey(const Json &payload, std::string_view key)
{
    return readText(payload, key, Trim::no).has_value();
}

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')
           || c == QLatin1Char(':');
}

bool isDigit(QChar c)
{
    // ASCII digits alone: QChar::isDigit would also accept digits of other scripts, which an XML
    // character reference may not contain.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isXmlCharacter(char32_t code)
{
    // The ranges leave out the surrogates, FFFE, FFFF and the codes below 0x20 other than tab,
    // line feed and carriage return. A reference to one of these would end the reading with an
    // error.
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
           || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// What a stream reader would stop at in the feeds that are out there, mended in one pass: a
// bare "&" or an HTML entity stays as its text, a character reference that names no character
// becomes U+FFFD, control characters go, and a declaration is dropped so that several top-level
// items (or none) read as one document.
QString wellFormedFeed(const QString &feed)
{
    QStringView text(feed);
    if (text.startsWith(QStringLiteral("\uFEFF")))
        text = text.mid(1);
    // Declarations can stand in a row, such as "<?xml ...?>" followed by a DOCTYPE, so they are
    // dropped one at a time, and trimming after each brings the next to the front. Neither of
    // these two is allowed inside the wrapper element added below.
    while (text.startsWith(QStringLiteral("<?")) || text.startsWith(QStringLiteral("<!DOCTYPE"))) {
        const qsizetype end = text.indexOf(QLatin1Char('>'));
        if (end < 0 || text.left(end).contains(QLatin1Char('[')))
            break; // an internal subset: left for the reader to refuse
        text = text.mid(end + 1).trimmed();
    }
    QString out;
    // The spare 32 units cover the two wrapper tags, 23 units together; escaped ampersands may
    // still make the string grow.
    out.reserve(text.size() + 32);
    out += QStringLiteral("<feed-text>");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        // The scan moves `end` and leaves `i` on the "&". When a reference is accepted, `i` jumps
        // to its ";" and the loop's increment steps past it; otherwise the "&" is escaped and what
        // follows is copied as ordinary text.
        qsizetype end = i + 1;
        const bool numeric = end < text.size() && text[end] == QLatin1Char('#');
        if (numeric) {
            const bool hex = end + 1 < text.size() && text[end + 1] == QLatin1Char('x');
            end += hex ? 2 : 1;
            const qsizetype digitsStart = end;
            // Takes nine digits at most. A longer run does not end at the ";", so its "&" is
            // escaped and decodeXmlEntities resolves the reference later: "&#1234567890;" ends as
            // U+FFFD that way.
            while (end < text.size() && end - digitsStart <= 8 && (hex ? isHexDigit(text[end]) : isDigit(text[end])))
                ++end;
            if (end < text.size() && text[end] == QLatin1Char(';') && end > digitsStart) {
                bool ok = false;
                // "&#65;" is copied as it stands. "&#0;" and "&#xD800;" parse but name no XML
                // character, and "&#xFFFFFFFFF;" overflows 32 bits, so these three become
                // "&#xFFFD;".
                const uint code = text.mid(digitsStart, end - digitsStart).toUInt(&ok, hex ? 16 : 10);
                out += ok && isXmlCharacter(code) ? text.mid(i, end - i + 1) : QStringLiteral("&#xFFFD;");
                i = end;
                continue;
            }
        } else {
            while (end < text.size() && end - i <= 32 && isNameCharacter(text[end]))
                ++end;
            if (end < text.size() && text[end] == QLatin1Char(';') && end > i + 1) {
                static const QStringList predefined{QStringLiteral("amp"), QStringLiteral("lt"), QStringLiteral("gt"),
                                                    QStringLiteral("quot"), QStringLiteral("apos")};
                // With the DOCTYPE gone the reader knows just these five names. "&nbsp;" has to
                // fail this test and become "&amp;nbsp;", or the reader would stop at an
                // undeclared entity.
                if (predefined.contains(text.mid(i + 1, end - i - 1))) {
                    out += text.mid(i, end - i + 1);
                    i = end;
                    continue;
                }
            }
        }
        // "Q&A" becomes "Q&amp;A". Inside a CDATA section the reader does not undo this, so the
        // decoding in extractFeedItems has to.
        out += QStringLiteral("&amp;");
    }
    out += QStringLiteral("</feed-text>");
    return out;
}

QString fromCode(const QString &digits, int base)
{
    bool ok = false;
    // Digits too long for 64 bits clear `ok` and so share the U+FFFD result with surrogates and
    // codes past the range.
    const qulonglong code = digits.toULongLong(&ok, base);
    // One bad reference in an outside feed must not cost its other headlines.
    const bool usable = ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t character = usable ? static_cast<char32_t>(code) : U'\uFFFD';
    // Going through UCS-4 makes a code above U+FFFF come out as a surrogate pair.
    return QString::fromUcs4(&character, 1);
}

QString replaceReferences(const QString &text, const QRegularExpression &pattern, int base)
{
    QString out;
    qsizetype last = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Copies the text since the last match, then the decoded character. In "A&#66;C" the match
        // runs from 1 to 6, giving "A" and "B", and the return adds "C". The pattern must capture
        // the digits as its first group.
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
    // An absent source counts as custom, while a text that is neither "custom" nor "market" falls
    // to rss.
    settings.source = !hasKey(payload, "source") || source == QStringLiteral("custom")
                          ? LcdTickerSettings::Source::custom
                      : source == QStringLiteral("market") ? LcdTickerSettings::Source::market
                                                           : LcdTickerSettings::Source::rss;
    // Read untrimmed because spaces around the mark are part of the separator.
    if (hasKey(payload, "separator"))
        settings.separator = textOf(payload, "separator", Trim::no);
    // Clamped while still 64 bits wide, so a huge value ends at 180 before the narrowing to int
    // and cannot wrap; 0 ends at 1. When nothing is parsed, the default of 15 stays.
    if (const auto minutes = parseDecimalInteger(readText(payload, "refreshMinutes", Trim::yes).value_or("")))
        settings.refreshMinutes = static_cast<int>(std::clamp<std::int64_t>(*minutes, 1, 180));
    if (const auto speed = parseDecimalNumber(readText(payload, "scrollSpeed", Trim::yes).value_or("")))
        settings.scrollSpeed = std::clamp(*speed, 18.0, 90.0);
    settings.scrollsRight = textOf(payload, "scrollDirection", Trim::no) == QStringLiteral("right");
    // Trimming a line also removes the "\r" of Windows line endings.
    for (const QString &line : textOf(payload, "rssUrl", Trim::yes).split(QLatin1Char('\n'))) {
        const QString url = line.trimmed();
        if (!url.isEmpty())
            settings.feedUrls << url;
    }
    for (const QString &part : textOf(payload, "symbols", Trim::yes).split(QLatin1Char(','))) {
        const QString symbol = part.trimmed();
        // The limit counts accepted symbols, so empty parts use up no place: "A,,B" gives two.
        // Symbols past the limit are dropped silently, and duplicates are kept.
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
        // The trimmed read is just the test for emptiness; the text shown is read untrimmed, so
        // spacing at its ends survives.
        if (textOf(payload, "marketItems", Trim::yes).isEmpty())
            return label;
        text = textOf(payload, "marketItems", Trim::no);
    } else {
        // Custom and rss tiles share this key, so a feed tile can show it in place of headlines.
        text = textOf(payload, "text", Trim::yes);
        if (text.isEmpty())
            return label;
    }
    return text.replace(QStringLiteral("\n"), settings.separator).replace(QStringLiteral("||"), settings.separator);
}

QString extractTagContent(const QString &text, const QString &tag)
{
    // Index searches only: a pattern over an outside feed must not turn quadratic on openers
    // that are never closed.
    const QString opener = QLatin1Char('<') + tag;
    const QString closer = QStringLiteral("</") + tag + QLatin1Char('>');
    // The opener carries no ">" so that a tag with attributes is found too; its head ends at the
    // next ">". For "<title type="text"> Hi </title>" the content is " Hi ", returned as "Hi".
    const qsizetype open = text.indexOf(opener);
    if (open < 0)
        return {};
    const qsizetype headEnd = text.indexOf(QLatin1Char('>'), open + opener.size());
    if (headEnd < 0)
        return {};
    const qsizetype close = text.indexOf(closer, headEnd + 1);
    if (close < 0)
        return {};
    QStringView content = QStringView(text).mid(headEnd + 1, close - headEnd - 1);
    // The cuts of 9 and 3 are the lengths of the two markers. They work on a view, and the text is
    // copied once, at the return.
    if (content.startsWith(QStringLiteral("<![CDATA[")))
        content = content.mid(9);
    if (content.endsWith(QStringLiteral("]]>")))
        content.chop(3);
    return content.trimmed().toString();
}

QString decodeXmlEntities(const QString &text)
{
    QString out = text;
    // With "&amp;" replaced first, doubly escaped text decodes in one call: "&amp;lt;" becomes
    // "&lt;" and then "<". Moved to the end, it would leave "&lt;" behind.
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    static const QRegularExpression decimal(QStringLiteral("&#(\\d+);"));
    static const QRegularExpression hexadecimal(QStringLiteral("&#x([0-9a-fA-F]+);"));
    return replaceReferences(replaceReferences(out, decimal, 10), hexadecimal, 16);
}

// Tracks which item or entry is open and which of its fields is collecting text. Depth tells what
// an end tag closes: "<item>" starts at 0, "<title>" raises it to 1 and stores that as fieldDepth,
// "</title>" matches it and closes the field, and "</item>" arrives at depth 0 and closes the
// item.
std::vector<FeedItem> extractFeedItems(const QString &feed, std::chrono::milliseconds budget)
{
    // Kept here: the reader may only view its text.
    const QString mended = wellFormedFeed(feed);
    QXmlStreamReader reader(mended);
    // Names are matched as written; a prefix the feed never declared is no reason to stop.
    reader.setNamespaceProcessing(false);
    QElapsedTimer clock;
    clock.start();
    std::vector<FeedItem> rssItems;
    std::vector<FeedItem> atomEntries;
    enum class Inside { nothing, item, entry };
    enum class Field { none, title, link };
    Inside inside = Inside::nothing;
    Field field = Field::none;
    int depth = 0;      // below the open item or entry
    int fieldDepth = 0; // of the title or link being read
    FeedItem current;
    bool titleSeen = false;
    bool linkSeen = false;
    QString text;
    // Stores the open item if it has a title, then resets the state for the next one. `inside`
    // picks the list, so it must be cleared after the push.
    const auto finish = [&] {
        if (!current.title.isEmpty())
            (inside == Inside::item ? rssItems : atomEntries).push_back(std::move(current));
        current = {};
        titleSeen = linkSeen = false;
        field = Field::none;
        inside = Inside::nothing;
    };
    const auto endField = [&] {
        // The reader has already resolved one level of entities; this second pass handles titles
        // escaped twice and the "&amp;" left literal in CDATA.
        const QString value = decodeXmlEntities(text.trimmed());
        (field == Field::title ? current.title : current.url) = value;
        text.clear();
        field = Field::none;
    };
    // Token by token with no recursion: the nesting of an outside feed costs no stack.
    while (!reader.atEnd() && int(rssItems.size()) < kMaxFeedItems) {
        if (clock.elapsed() > budget.count()) {
            logLine("Mobile", "Feed reading stopped: it took longer than " + std::to_string(budget.count()) + " ms");
            break;
        }
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            // Text can arrive in several pieces, for example around nested markup, so it is
            // appended.
            if (field != Field::none)
                text += reader.text();
            continue;
        }
        if (token == QXmlStreamReader::StartElement) {
            // The qualified name includes the prefix, so "media:title" is not taken for "title".
            const QStringView name = reader.qualifiedName();
            if (inside == Inside::nothing) {
                if (name == QStringLiteral("item"))
                    inside = Inside::item;
                else if (name == QStringLiteral("entry") && int(atomEntries.size()) < kMaxFeedItems)
                    inside = Inside::entry;
                depth = 0;
                continue;
            }
            ++depth;
            if (field != Field::none)
                continue; // markup inside a title counts only for its text
            if (name == QStringLiteral("title") && !titleSeen) {
                titleSeen = true;
                field = Field::title;
                fieldDepth = depth;
            } else if (name == QStringLiteral("link") && !linkSeen) {
                // RSS carries the address as the element's text, Atom in "href". An Atom link
                // without "href" leaves linkSeen false, so a later one can still supply the
                // address.
                if (inside == Inside::item) {
                    linkSeen = true;
                    field = Field::link;
                    fieldDepth = depth;
                } else if (reader.attributes().hasAttribute(QStringLiteral("href"))) {
                    linkSeen = true;
                    current.url = decodeXmlEntities(reader.attributes().value(QStringLiteral("href")).toString());
                }
            }
            continue;
        }
        if (token == QXmlStreamReader::EndElement && inside != Inside::nothing) {
            if (field != Field::none && depth == fieldDepth)
                endField();
            // Compares before decrementing. Closing an item leaves depth at -1, which the next
            // start tag outside an item sets back to 0.
            if (depth-- == 0)
                finish();
        }
    }
    // A feed broken half-way still gives the headlines before the break; a title or link it
    // broke off in the middle of is not taken.
    if (inside != Inside::nothing)
        finish();
    if (rssItems.size() > kMaxFeedItems)
        rssItems.resize(kMaxFeedItems);
    // One titled RSS item is enough for the Atom entries to be left out.
    if (!rssItems.empty())
        return rssItems;
    if (atomEntries.size() > kMaxFeedItems)
        atomEntries.resize(kMaxFeedItems);
    return atomEntries;
}

namespace {

// The first `length` UTF-16 units and "…"; never half of a surrogate pair.
QString cutWithEllipsis(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // Needs a length of at least 1. With 12, a longer text keeps 12 units plus the ellipsis, or 11
    // when the twelfth is the first half of a pair.
    const qsizetype cut = text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return text.left(cut) + QStringLiteral("…");
}

// The answer names what was asked; a symbol beyond this is no ticker symbol.
constexpr qsizetype kMaxQuoteSymbolLength = 24;

} // namespace

QString formatMarketQuote(const Json &quote)
{
    const QString symbol = cutWithEllipsis(textOf(quote, "symbol", Trim::no), kMaxQuoteSymbolLength);
    if (symbol.isEmpty())
        return {};
    QString name = symbol;
    // The first key with a non-null value settles the name and ends the search; the symbol stands
    // in when the three are absent or null.
    for (const char *key : {"displayName", "shortName", "longName"}) {
        if (const Json *value = findKey(quote, key); value && !value->is_null()) {
            name = QString::fromStdString(readText(value, Trim::no).value_or(std::string()));
            break;
        }
    }
    name = cutWithEllipsis(name, 12);
    const Json *price = findKey(quote, "regularMarketPrice");
    const Json *change = findKey(quote, "regularMarketChangePercent");
    const bool priceIsNumber = price && price->is_number() && std::isfinite(price->get<double>());
    const bool changeIsNumber = change && change->is_number() && std::isfinite(change->get<double>());
    // From 100 up the decimals are dropped: 99.5 shows as "99.50", 101.4 as "101".
    const QString priceText = priceIsNumber
                                  ? QString::number(price->get<double>(), 'f', price->get<double>() >= 100 ? 0 : 2)
                                  : QStringLiteral("--");
    // The sign is left to the arrow, so -1.234 reads "▼1.23%". Zero and a missing change both get
    // "▲".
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
    // The placeholder lets an endpoint take the symbols anywhere, even in its path. They are
    // encoded first: "AB,^X" goes in as "AB%2C%5EX".
    if (trimmedEndpoint.contains(QStringLiteral("{symbols}"))) {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(joined));
        url = QUrl(QString(trimmedEndpoint).replace(QStringLiteral("{symbols}"), encoded), QUrl::StrictMode);
    } else {
        url = QUrl(trimmedEndpoint, QUrl::StrictMode);
        if (url.isValid()) {
            QUrlQuery query(url);
            // Removing the old parameter first keeps a "symbols" already in the endpoint from
            // being sent beside the new one.
            query.removeAllQueryItems(QStringLiteral("symbols"));
            query.addQueryItem(QStringLiteral("symbols"), QString::fromLatin1(QUrl::toPercentEncoding(joined)));
            url.setQuery(query);
        }
    }
    // A relative address can parse as valid, hence the separate test for a scheme.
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
        // Just a reply over the parser's bound is logged; other parse failures give nothing
        // silently.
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
        // No more quotes than symbols asked for: an answer of thousands makes no endless tape.
        if (quotes.size() == kMaxSymbols)
            break;
        if (!quote.is_object())
            continue;
        const QString text = formatMarketQuote(quote);
        // A quote without a symbol formats to "" and does not count towards the limit.
        if (!text.isEmpty())
            quotes << text;
    }
    if (quotes.isEmpty())
        return std::nullopt;
    return quotes.join(separator);
}

} // namespace bruneld
