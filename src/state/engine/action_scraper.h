#pragma once

// The web fetches of scraping actions and steps, behind an interface so the engine is tested
// without a network. The default one fetches the page anew on every call.

#include "shared/scraping/scraped_media_card.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class ActionScraper
{
public:
    virtual ~ActionScraper() = default;
    // Both throw on a failed request; nothing matched is nullopt or an empty list.
    virtual QCoro::Task<std::optional<std::string>> fetchText(std::string url, std::string selector) = 0;
    virtual QCoro::Task<std::vector<ScrapedMediaCard>> fetchCards(std::string url, std::string selector,
                                                                  std::string itemSelector) = 0;

    // fetchScrapedText and fetchScrapedCards with their default settings.
    static std::unique_ptr<ActionScraper> web();
};

} // namespace bruneld
