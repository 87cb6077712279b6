/*
 * Turns a tile's JSON payload into settings, and turns settings plus fetch state into the short
 * texts the tile shows. The functions keep no state: each result depends on the arguments alone,
 * so the caller passes fresh inputs whenever something changed. An image address scraped from a
 * page is also checked here before it is handed back for loading.
 */
#include "features/common/view_models/scraping_view.h"

#include "domain/json_values.h"
#include "shared/payloads/scraping_payload.h"

#include <QUrl>

namespace bruneld {

ScrapingTileSettings ScrapingTileSettings::of(const Json &payload)
{
    return {.url = readText(payload, "url", Trim::yes, ""),
            .selector = readText(payload, "selector", Trim::yes, ""),
            .itemSelector = scrapingItemSelector(payload),
            .showsCards = scrapingDisplayMode(payload) == "cards",
            .refreshSeconds = scrapingRefreshSeconds(payload)};
}

QString scrapingStatusText(const ScrapingStatusInputs &inputs, bool japanese)
{
    const auto pick = [japanese](const char16_t *english, const char16_t *japaneseText) {
        return japanese ? QString::fromUtf16(japaneseText) : QString::fromUtf16(english);
    };
    // Missing settings win over every other state, even a running fetch or an old error.
    if (!inputs.settings.isConfigured())
        return pick(u"Set URL and selector", u"URL と selector を設定");
    if (inputs.loading)
        return pick(u"Fetching...", u"取得中...");
    // Must come before the plain error test, or a failed refresh would hide that the tile still
    // shows its earlier result.
    if (inputs.error && inputs.hasValue)
        return pick(u"Showing last result", u"前回結果を表示中");
    if (inputs.error)
        return *inputs.error;
    if (inputs.settings.showsCards && inputs.cardCount > 0)
        return QString::number(inputs.cardCount) + pick(u" cards loaded", u"件を表示");
    if (inputs.settings.refreshSeconds == 0)
        return pick(u"Fetched on open", u"表示時に取得");
    const QString seconds = QString::number(inputs.settings.refreshSeconds);
    return japanese ? seconds + QStringLiteral("秒ごとに更新") : QStringLiteral("Auto refresh every ") + seconds + u's';
}

QString scrapingCardBadge(const QString &badge, int index)
{
    return badge.isEmpty() ? QString::number(index + 1) : badge;
}

QString scrapingCardCounter(int index, int count)
{
    if (count < 2)
        return {};
    return QString::number(index + 1) + u'/' + QString::number(count);
}

std::optional<QString> scrapingCardPictureAddress(const std::string &imageUrl)
{
    const QUrl url(QString::fromStdString(trimmed(imageUrl)));
    const QString scheme = url.scheme(); // lower case
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        || url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

} // namespace bruneld
