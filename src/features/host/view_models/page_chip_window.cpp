/*
 * Centres a fixed-size window on the shown page and stops it at both ends.
 */
#include "features/host/view_models/page_chip_window.h"

#include <algorithm>

namespace bruneld {

PageChipWindow pageChipWindow(int shownPage, int pageCount)
{
    const int count = std::clamp(pageCount, 0, kMaxPageChips);
    // Page 190 of 200: 165 is cut to 150.
    const int first = std::clamp(shownPage - kMaxPageChips / 2, 0, std::max(0, pageCount - count));
    return {.first = first, .count = count};
}

} // namespace bruneld
