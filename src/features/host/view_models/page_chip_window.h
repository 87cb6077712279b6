#pragma once

// Which pages a page bar shows a chip for. A chip for every page of a profile of thousands of
// pages would cost the window the profile's size at every refresh: beyond kMaxPageChips pages,
// the chips are those around the shown page, and the chevrons move the window on.

namespace bruneld {

inline constexpr int kMaxPageChips = 50;

struct PageChipWindow
{
    int first = 0; // the page of the first chip
    int count = 0; // at most kMaxPageChips

    bool operator==(const PageChipWindow &) const = default;
};

// Every page up to kMaxPageChips; beyond, kMaxPageChips pages with the shown one in the middle
// (or as near to it as the first and the last page allow).
PageChipWindow pageChipWindow(int shownPage, int pageCount);

} // namespace bruneld
