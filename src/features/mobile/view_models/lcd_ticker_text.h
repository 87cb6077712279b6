#pragma once

// What the phone's LCD ticker tile shows, as functions of its payload and of what the feeds
// and the quote service answer: no widgets, no network.

#include "domain/json.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace bruneld {

struct LcdTickerSettings
{
    enum class Source { custom, market, rss };
    Source source = Source::custom;
    QString separator = QStringLiteral("   •   ");
    int refreshMinutes = 15; // 1..180
    double scrollSpeed = 32; // px/s, 18..90
    bool scrollsRight = false;
    QStringList feedUrls; // one per non-empty line of "rssUrl"
    QStringList symbols;  // at most 12
    QString tapActionId;  // "" for the tile's own action
};

LcdTickerSettings readLcdTickerSettings(const Json &payload);

// The payload's text for its source, else the action's label; line breaks and "||" become the
// separator.
QString lcdTickerFallbackText(const Json &payload, const QString &label);

struct FeedItem
{
    QString title;
    QString url; // "" when the headline has no link
    bool operator==(const FeedItem &) const = default;
};

// How long reading one feed may take; a feed cut short keeps the headlines read so far.
inline constexpr std::chrono::milliseconds kFeedReadBudget{2000};

// RSS items, else Atom entries; at most 20, each with a non-empty title. One pass over the
// text, tolerant of the usual breakage (bare "&", HTML entities, a broken end).
std::vector<FeedItem> extractFeedItems(const QString &feed, std::chrono::milliseconds budget = kFeedReadBudget);
// The first element's content, trimmed, without a CDATA wrapper; "" when there is none.
QString extractTagContent(const QString &text, const QString &tag);
// The five named entities ("&amp;" first) and decimal and hexadecimal references; a reference
// that names no character (beyond U+10FFFF, a surrogate, too long to read) becomes U+FFFD.
QString decodeXmlEntities(const QString &text);

// One quote as "SYM Name 12.34 ▲0.56%"; "" when it has no symbol.
QString formatMarketQuote(const Json &quote);
// The endpoint with the symbols filled in; nothing when it does not parse.
std::optional<QUrl> marketQuoteUrl(const QString &endpoint, const QStringList &symbols);
// The quotes of a quote-service answer joined by the separator; nothing when none is usable.
std::optional<QString> marketTapeFromBody(const QByteArray &body, const QString &separator);

} // namespace bruneld
