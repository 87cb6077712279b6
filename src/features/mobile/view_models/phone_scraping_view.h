#pragma once

// The phone's scraping tile content, the rules that need no widget: which payload changes start
// its refresh loop over, and its status line. The rest of the status table is the host tile's.

#include "features/common/view_models/scraping_view.h"

#include <QString>

#include <string>

namespace bruneld {

// What the refresh loop depends on, compared as the phone compares it: the address and the
// selector as written (untrimmed).
struct PhoneScrapingConfig
{
    std::string url;
    std::string selector;
    std::string displayMode;
    std::string itemSelector;
    int refreshSeconds = 0;
    bool operator==(const PhoneScrapingConfig &) const = default;

    static PhoneScrapingConfig of(const Json &payload);
};

// The host's status table, except that with no automatic refresh the phone waits for taps:
// "Ready to fetch" before the first success, "Tap to refresh" after it.
QString phoneScrapingStatusText(const ScrapingStatusInputs &inputs, bool hasLastUpdate, bool japanese);

} // namespace bruneld
