/*
 * Checks which run of page chips is shown when a profile has more pages than the bound allows.
 */
#include "features/host/view_models/page_chip_window.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// Pages count from zero and the expected pair is the first page and the number of chips. The
// window centres on the shown page, then is pushed back inside the range: near the start it begins
// at 0, near the end at pages minus the bound.
TEST(PageChipWindow, EveryPageUpToTheBoundThenAWindowAroundTheShownPage)
{
    struct Row
    {
        const char *name;
        int shown, pages;
        PageChipWindow expected;
    };
    const Row rows[] = {
        {"no profile", 0, 0, {0, 0}},
        {"one page", 0, 1, {0, 1}},
        {"at the bound, last shown", kMaxPageChips - 1, kMaxPageChips, {0, kMaxPageChips}},
        {"one past, first shown", 0, kMaxPageChips + 1, {0, kMaxPageChips}},
        {"one past, last shown", kMaxPageChips, kMaxPageChips + 1, {1, kMaxPageChips}},
        {"many, in the middle", 5000, 16384, {5000 - kMaxPageChips / 2, kMaxPageChips}},
        {"many, last shown", 16383, 16384, {16384 - kMaxPageChips, kMaxPageChips}},
        {"a stored page beyond the last", 20000, 16384, {16384 - kMaxPageChips, kMaxPageChips}},
    };
    for (const Row &row : rows) {
        const PageChipWindow window = pageChipWindow(row.shown, row.pages);
        EXPECT_EQ(window, row.expected) << row.name;
        // Skipped for no pages and for a stored page past the end, since no window could contain
        // those.
        if (row.pages > 0 && row.shown < row.pages) {
            EXPECT_TRUE(row.shown >= window.first && row.shown < window.first + window.count) << row.name;
        }
    }
}

} // namespace
} // namespace bruneld
