#pragma once

// Readers of a scraping action's payload options ("itemSelector", "displayMode",
// "refreshSeconds") and the selector normalising that every scraping query goes through.

#include "domain/json.h"

#include <string>
#include <string_view>

namespace bruneld {

inline constexpr int maxScrapingRefreshSeconds = 86400;

// Text form of "itemSelector", trimmed; "" when absent.
std::string scrapingItemSelector(const Json &payload);

// "cards" only when the trimmed text form of "displayMode" is exactly "cards"; else "text".
std::string scrapingDisplayMode(const Json &payload);

// Seconds between automatic refreshes, 0..86400: an integer as it is, another number rounded
// halves away from zero, text read as a whole decimal integer; anything else (or nullptr) is 0.
int parseScrapingRefreshSeconds(const Json *value);

// parseScrapingRefreshSeconds of "refreshSeconds".
int scrapingRefreshSeconds(const Json &payload);

// The selector in the form used for queries: trimmed, one pair of surrounding quotes dropped,
// and a bare name with an underscore or an upper-case letter taken for a class (".name").
std::string normalizeScrapingSelector(std::string_view selector);

} // namespace bruneld
