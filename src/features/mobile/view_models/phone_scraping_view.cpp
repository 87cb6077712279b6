/*
 * Reads a scraping tile's payload into the values that decide its refresh loop, and words its
 * status line. The status defers to scrapingStatusText except when the tile is configured, idle
 * and without automatic refresh.
 */
#include "features/mobile/view_models/phone_scraping_view.h"

#include "domain/json_values.h"
#include "shared/payloads/scraping_payload.h"

namespace bruneld {

PhoneScrapingConfig PhoneScrapingConfig::of(const Json &payload)
{
    return {.url = readText(payload, "url", Trim::no, ""),
            .selector = readText(payload, "selector", Trim::no, ""),
            .displayMode = scrapingDisplayMode(payload),
            .itemSelector = scrapingItemSelector(payload),
            .refreshSeconds = scrapingRefreshSeconds(payload)};
}

QString phoneScrapingStatusText(const ScrapingStatusInputs &inputs, bool hasLastUpdate, bool japanese)
{
    // Each state with a message of its own rules out idle: loading, an error, cards on show. A
    // tile in card mode with no cards still counts as idle, while refreshSeconds of 30 does not.
    const bool idle = inputs.settings.isConfigured() && !inputs.loading && !inputs.error
                      && !(inputs.settings.showsCards && inputs.cardCount > 0) && inputs.settings.refreshSeconds == 0;
    if (!idle)
        return scrapingStatusText(inputs, japanese);
    if (hasLastUpdate)
        return japanese ? QStringLiteral("タップで更新") : QStringLiteral("Tap to refresh");
    return japanese ? QStringLiteral("取得待機中") : QStringLiteral("Ready to fetch");
}

} // namespace bruneld
