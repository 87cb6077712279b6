#pragma once

// Texts of the phone deck: the pager label and the page indicator card.

#include "app/app_strings.h"
#include "shared/payloads/dashboard_records.h"

#include <QString>

namespace bruneld {

// "Page 2 / 3" ("ページ 2 / 3"); page counts from 0.
QString deckPagerLabel(const AppStrings &strings, int page, int pageCount);

struct PageIndicatorTexts
{
    QString figures; // "2 / 6", or "Page 2 of 6" in the long form
    QString caption; // the label, else "Page Indicator"
};

// Where the active profile stands among the synced ones ("0 / 1" without any).
PageIndicatorTexts pageIndicatorTexts(const AppStrings &strings, const ActionButtonPreview &preview,
                                      const std::vector<ProfilePreview> &profiles);

} // namespace bruneld
