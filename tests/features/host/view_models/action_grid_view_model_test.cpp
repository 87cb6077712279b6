/*
 * Checks the calculations behind a paged grid of action tiles, from the space available to the
 * texts shown. Most cases build a profile with the two helpers below and then ask about one page
 * of it. Slots are numbered across the whole profile, so a page index and the grid's rows and
 * columns turn a slot into a cell. A selection passes through the page view first, and its
 * resolved tile then decides which resize controls are offered.
 */
#include "features/host/view_models/action_grid_view_model.h"

#include "app/app_strings.h"
#include "features/host/view_models/slot_grid.h"

#include <gtest/gtest.h>

#include <map>

namespace bruneld {
namespace {

// The id doubles as the label; the span is applied through copyWithSpan so the action carries it
// the way the grid code reads it.
ActionDefinition tileAction(const std::string &id, int columns = 1, int rows = 1)
{
    return ActionDefinition{.id = id, .label = id}.copyWithSpan(columns, rows);
}

// Builds at least one full page, more if length asks for it, and grows further to hold the highest
// used slot. A 3 x 5 grid with length 45 therefore has three pages of 15. Unlisted slots get an
// empty action with their own index, including those covered by a wider tile.
Profile grid(int rows, int columns, const std::map<int, ActionDefinition> &slots, int length = 0)
{
    Profile profile{.id = "p", .gridRows = rows, .gridColumns = columns};
    int size = std::max(length, rows * columns);
    for (const auto &[slot, _] : slots)
        size = std::max(size, slot + 1);
    for (int i = 0; i < size; ++i)
        profile.actions.push_back(slots.contains(i) ? slots.at(i) : buildEmptyActionSlot(i));
    return profile;
}

// A cell gets the space left after the gaps, divided by the count, and is then clamped. At 800 px
// with 7 columns the six gaps of 12 take 72, leaving 104 per cell; in height, (300 - 60) / 6 = 40
// is raised to 60. Five columns in 200 px would get 32 and are held at 40.
TEST(ActionGridViewModel, PageGeometryByTheSpaceItGets)
{
    struct Row
    {
        const char *name;
        double width, height;
        int rows, columns;
        double gap, cellWidth, cellHeight;
        bool empty;
    };
    const std::vector<Row> rows{
        {"800 px wide", 800, 300, 6, 7, 12, (800 - 72) / 7.0, 60, false},
        {"700 px wide", 700, 300, 3, 6, 10, (700 - 50) / 6.0, (300 - 20) / 3.0, false},
        {"300 px wide has narrower cells that fit", 300, 300, 3, 5, 10, (300 - 40) / 5.0, (300 - 20) / 3.0, false},
        {"200 px wide keeps 40-px cells", 200, 300, 3, 5, 10, 40, (300 - 20) / 3.0, false},
        {"a large card's cells grow", 1000, 500, 3, 5, 12, (1000 - 48) / 5.0, (500 - 24) / 3.0, false},
        {"wide cells stop at 220 x 200", 3000, 2000, 3, 5, 12, 220, 200, false},
        {"short cells stop at 60", 600, 90, 3, 5, 10, (600 - 40) / 5.0, 60, false},
        {"no space", 0, 300, 3, 5, 10, 68, (300 - 20) / 3.0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const GridPageGeometry geometry = gridPageGeometry(row.width, row.height, row.rows, row.columns);
        EXPECT_DOUBLE_EQ(geometry.gap, row.gap);
        EXPECT_DOUBLE_EQ(geometry.cellWidth, row.cellWidth);
        EXPECT_DOUBLE_EQ(geometry.cellHeight, row.cellHeight);
        EXPECT_EQ(geometry.isEmpty, row.empty);
    }
    // Five 40-px cells and four 10-px gaps need 240 px where only 200 are given. Row 1, column 2
    // starts at x = 100, since a step is a cell plus its gap, while a span of two includes just
    // the one gap between its cells: 90 px.
    const GridPageGeometry narrow = gridPageGeometry(200, 300, 3, 5);
    EXPECT_DOUBLE_EQ(narrow.areaSize().width(), 5 * 40 + 4 * 10) << "wider than the view: it scrolls";
    EXPECT_EQ(narrow.cellOrigin(1, 2), QPointF(2 * 50, 1 * (narrow.cellHeight + 10)));
    EXPECT_EQ(narrow.tileSize(2, 2), QSizeF(2 * 40 + 10, 2 * narrow.cellHeight + 10));
}

// Fields left out of an expected value take the defaults of TileSizeClass, which describe the
// roomy tile; the empty 276 x 248 cell equals them exactly. Smaller tiles pass through compact,
// tight and icon-only looks, with the menu and the subtitle dropping out separately: 90 x 68 keeps
// its menu but loses the subtitle.
TEST(ActionGridViewModel, TileSizeClasses)
{
    struct Row
    {
        const char *name;
        double width, height;
        bool empty, subtitle;
        TileSizeClass expected;
    };
    const std::vector<Row> rows{
        {"70 x 60: tight and compact, no menu",
         70,
         60,
         false,
         false,
         {.compact = true,
          .tight = true,
          .margins = {4, 4, 4, 4},
          .iconSize = 14,
          .labelFontSize = 8,
          .labelLines = 2}},
        {"80 x 100: compact only",
         80,
         100,
         false,
         false,
         {.compact = true, .margins = {10, 10, 10, 10}, .iconSize = 20, .labelFontSize = 10, .labelLines = 2}},
        {"2 x 2 of 132-px cells: menu and subtitle",
         276,
         248,
         false,
         true,
         {.showsSubtitle = true, .showsMenuButton = true}},
        {"an empty cell has no menu or subtitle", 276, 248, true, true, {}},
        {"low: icon only",
         200,
         50,
         false,
         false,
         {.compact = true,
          .tight = true,
          .iconOnly = true,
          .showsMenuButton = false,
          .margins = {4, 4, 4, 4},
          .iconSize = 14,
          .labelFontSize = 8,
          .labelLines = 2}},
        {"90 x 68: menu, no subtitle",
         90,
         68,
         false,
         true,
         {.compact = true,
          .showsMenuButton = true,
          .margins = {10, 10, 10, 10},
          .iconSize = 20,
          .labelFontSize = 10,
          .labelLines = 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tileSizeClass(row.width, row.height, row.empty, row.subtitle), row.expected);
    }
}

// The limit is strict, so 280 itself does nothing in either direction. A negative velocity goes to
// the next page and a positive one to the previous; at either end there is no wrap-around, and the
// result is empty.
TEST(ActionGridViewModel, SwipesTurnThePageOnlyFasterThan280)
{
    struct Row
    {
        const char *name;
        std::optional<double> velocity;
        int page, pages;
        std::optional<int> expected;
    };
    const std::vector<Row> rows{
        {"exactly -280", -280, 0, 3, std::nullopt},
        {"exactly 280", 280, 1, 3, std::nullopt},
        {"-281 to the next", -281, 0, 3, 1},
        {"281 to the previous", 281, 2, 3, 1},
        {"left on the last page", -900, 2, 3, std::nullopt},
        {"right on the first page", 900, 0, 3, std::nullopt},
        {"one page", -900, 0, 1, std::nullopt},
        {"no velocity", std::nullopt, 1, 3, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pageAfterSwipe(row.velocity, row.page, row.pages), row.expected);
    }
}

// Growing right or down needs room inside the page and a free neighbour cell. For the two-wide
// tile at slot 0 the cells below are 5 and 6; only 5 is looked at, so the tile in 6 does not hide
// the downward control. Shrinking is offered only along a span above one.
TEST(ActionGridViewModel, ExpandControlsFollowTheFreeCells)
{
    struct Row
    {
        const char *name;
        Profile profile;
        int slot;
        ExpandControlsState expected;
    };
    const std::vector<Row> rows{
        {"1 x 1 in the last column", grid(3, 5, {{4, tileAction("a")}}), 4, {.expandDown = true}},
        {"a tile right below", grid(3, 5, {{0, tileAction("a")}, {5, tileAction("b")}}), 0, {.expandRight = true}},
        {"2 wide, free below only in its first column",
         grid(3, 5, {{0, tileAction("a", 2, 1)}, {6, tileAction("b")}}),
         0,
         {.expandRight = true, .shrinkWidth = true, .expandDown = true}},
        {"2 x 2 in the bottom-right corner",
         grid(3, 5, {{8, tileAction("a", 2, 2)}}),
         8,
         {.shrinkWidth = true, .shrinkHeight = true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const GridPageView view = gridPageView(row.profile, 0, row.slot);
        // The tile is dereferenced next, so the test has to stop here when the selection did not
        // resolve.
        ASSERT_TRUE(view.selectedTile);
        EXPECT_EQ(expandControlsState(view.pageProfile, *view.selectedTile), row.expected);
    }
    // Empty, covered and off-page selections have no tile to put controls on.
    const Profile profile = grid(3, 5, {{0, tileAction("a", 2, 2)}});
    // The 2 x 2 tile at slot 0 covers 0, 1, 5 and 6. Slot 3 is empty, slot 6 belongs to the tile
    // without being its origin, and slot 20 lies on the second page of 15.
    EXPECT_FALSE(gridPageView(profile, 0, 3).selectedTile);
    EXPECT_FALSE(gridPageView(profile, 0, 6).selectedTile) << "covered";
    EXPECT_FALSE(gridPageView(profile, 0, 20).selectedLocalIndex);

    // Each control sits 20 px inside the edge it acts on, and its pair is centred as an 84-px run.
    // Here the right edge gives x = 356 and y = 50 + 82 = 132, with the shrink control 46 px
    // lower. On a 60-px tile centring would give -12, so y is held at 16.
    const ExpandButtonPlacement placed = expandButtonPlacement({100, 50}, {276, 248});
    EXPECT_EQ(placed.expandRight, QPointF(100 + 276 - 20, 50 + (248 - 84) / 2.0));
    EXPECT_EQ(placed.shrinkWidth, QPointF(100 + 276 - 20, 50 + (248 - 84) / 2.0 + 46));
    EXPECT_EQ(placed.expandDown, QPointF(100 + (276 - 84) / 2.0, 50 + 248 - 20));
    EXPECT_EQ(expandButtonPlacement({0, 0}, {68, 60}).expandRight, QPointF(48, 16)) << "at least 16 from the top";
}

TEST(ActionGridViewModel, TileMenuEntriesAndTheirTexts)
{
    using Kind = TileMenuEntry::Kind;
    // With one page, or no profile at all, there is nowhere to move to, and just the two fixed
    // entries remain.
    EXPECT_EQ(tileMenuEntries(grid(3, 5, {}), 2), (std::vector<TileMenuEntry>{{Kind::edit}, {Kind::clear}}));
    EXPECT_EQ(tileMenuEntries(std::nullopt, 2), (std::vector<TileMenuEntry>{{Kind::edit}, {Kind::clear}}));
    const Profile threePages = grid(3, 5, {{16, tileAction("a")}}, 45);
    // Slot 16 lies on page 1 of 0 to 2, so the move entries name pages 0 and 2. Pages are
    // zero-based in the entry and one-based in its text: page 2 reads "Page 3".
    const auto entries = tileMenuEntries(threePages, 16);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2], (TileMenuEntry{Kind::moveToPage, 0}));
    EXPECT_EQ(entries[3], (TileMenuEntry{Kind::moveToPage, 2}));
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    EXPECT_EQ(tileMenuEntryText(english, entries[3]), QStringLiteral("Move to Page 3"));
    EXPECT_EQ(tileMenuEntryText(japanese, entries[3]), QStringLiteral("ページ3へ移動"));
    EXPECT_EQ(tileMenuEntryText(japanese, entries[1]), QStringLiteral("スロットをクリア"));

    // The first uncovered cell of the target page; none when it is full or the own page.
    EXPECT_EQ(moveToPageTargetSlot(threePages, 16, 2), 30);
    EXPECT_EQ(moveToPageTargetSlot(threePages, 16, 1), std::nullopt);
    // Page 1 holds slots 2 and 3. The two-wide tile at 2 covers 3, so although slot 3 stores an
    // empty action it cannot receive the move.
    const Profile fullSecond = grid(1, 2, {{0, tileAction("a")}, {2, tileAction("b", 2, 1)}}, 4);
    EXPECT_EQ(moveToPageTargetSlot(fullSecond, 0, 1), std::nullopt);
}

TEST(ActionGridViewModel, AccessibleNames)
{
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    // The number is spoken exactly as passed in, so it must already be the one the user counts by.
    // An empty slot's text leaves the label out.
    EXPECT_EQ(gridTileAccessibleName(english, true, 3, ""), QStringLiteral("Empty slot 3"));
    EXPECT_EQ(gridTileAccessibleName(english, false, 1, "Copy"), QStringLiteral("Assigned button 1: Copy"));
    EXPECT_EQ(gridTileAccessibleName(japanese, true, 3, ""), QStringLiteral("空きスロット 3"));
    EXPECT_EQ(gridTileAccessibleName(japanese, false, 1, "コピー"), QStringLiteral("割り当て済みボタン 1: コピー"));
}

} // namespace
} // namespace bruneld
