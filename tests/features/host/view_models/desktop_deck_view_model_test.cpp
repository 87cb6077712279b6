/*
 * Checks the calculations behind a deck of tiles: cell sizes for a window, the tiles of a page,
 * the cells in view and the page a swipe leads to. The functions are called directly with plain
 * values, so no window is needed and no state passes from one test to the next. deckGridGeometry
 * comes first in the chain, since tile size classes and deckCellsInView work from its result. The
 * range from deckCellsInView has the type desktopDeckView accepts to build only part of a page.
 */
#include "features/host/view_models/desktop_deck_view_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace bruneld {
namespace {

// The default label is not blank, because an action with a blank label is drawn as an empty slot.
// Spans travel in the payload as rowSpan and columnSpan.
ActionDefinition action(std::string id, Json payload = Json::object(), bool enabled = true, std::string label = "A")
{
    return {.id = std::move(id), .label = std::move(label), .isEnabled = enabled, .payload = std::move(payload)};
}

// An action's place in the list is its cell, counted row by row: with 5 columns, index 7 is row 1,
// column 2.
Profile profile(std::vector<ActionDefinition> actions, int rows = 3, int columns = 5)
{
    return {.id = "p", .name = "Deck", .actions = std::move(actions), .gridRows = rows, .gridColumns = columns};
}

TEST(DesktopDeckViewModel, CellSizesAreClampedAndTheGridCentred)
{
    const DeckGridGeometry narrow = deckGridGeometry({436, 400}, 3, 5);
    // Four gaps of 12 take 48 from the width, which leaves 77.6 for each of the five columns.
    EXPECT_DOUBLE_EQ(narrow.cellWidth, (436.0 - 48) / 5);
    const DeckTileSizeClass size = deckTileSizeClass(narrow.cellWidth, narrow.cellHeight);
    EXPECT_TRUE(size.compact);
    EXPECT_FALSE(size.tight);
    EXPECT_EQ(size.iconSize, 22);

    const DeckGridGeometry wide = deckGridGeometry({2400, 900}, 3, 5);
    // The window would allow cells of 470.4 x 292, so both sides stop at their upper limits. The
    // grid is then 1548 wide and starts at 426, half of the space left over.
    EXPECT_EQ(wide.cellWidth, 300);
    EXPECT_EQ(wide.cellHeight, 260);
    EXPECT_DOUBLE_EQ(wide.grid.width(), 5 * 300 + 4 * 12);
    EXPECT_DOUBLE_EQ(wide.grid.left(), (2400 - wide.grid.width()) / 2);
    EXPECT_DOUBLE_EQ(wide.grid.top(), (900 - wide.grid.height()) / 2);

    // A window too small for cells of 68 x 60: smaller cells that fit it exactly.
    const DeckGridGeometry small = deckGridGeometry({300, 180}, 3, 5);
    EXPECT_DOUBLE_EQ(small.cellWidth, (300.0 - 48) / 5);
    EXPECT_DOUBLE_EQ(small.cellHeight, (180.0 - 24) / 3);
    EXPECT_DOUBLE_EQ(small.grid.left(), 0);
    EXPECT_DOUBLE_EQ(small.grid.top(), 0);
    EXPECT_TRUE(deckTileSizeClass(small.cellWidth, small.cellHeight).tight);
    // Only below 24 px a cell does the grid reach past both edges.
    const DeckGridGeometry tiny = deckGridGeometry({100, 50}, 3, 5);
    // Fitting exactly would need cells 10.4 wide, so the minimum of 24 holds. The grid becomes 168
    // wide in an area of 100, and centring puts its left edge below zero.
    EXPECT_EQ(tiny.cellWidth, 24);
    EXPECT_EQ(tiny.cellHeight, 24);
    EXPECT_LT(tiny.grid.left(), 0);
    // A width that is not a number falls back to 68 instead of spreading into the cell rectangles.
    EXPECT_EQ(deckGridGeometry({std::nan(""), 50}, 3, 5).cellWidth, 68);

    // One column step is 300 + 12 and one row step 260 + 12. A span also covers the gaps inside
    // it, so two cells measure 2 * 300 + 12.
    EXPECT_EQ(wide.cellRect(1, 2), QRectF(wide.grid.left() + 2 * 312, wide.grid.top() + 272, 300, 260));
    EXPECT_EQ(wide.cellRect(0, 0, 2, 2).size(), QSizeF(2 * 300 + 12, 2 * 260 + 12));
}

TEST(DesktopDeckViewModel, SizeClasses)
{
    // One short side is enough to make a tile tight, however large the other is.
    EXPECT_TRUE(deckTileSizeClass(71, 100).tight);
    EXPECT_TRUE(deckTileSizeClass(100, 61).tight);
    EXPECT_FALSE(deckTileSizeClass(72, 62).tight);
    EXPECT_TRUE(deckTileSizeClass(72, 62).compact);
    EXPECT_TRUE(deckTileSizeClass(100, 77).compact);
    // Large tiles get larger texts; just below the bound the usual ones.
    EXPECT_GT(deckTileSizeClass(200, 170).labelFontSize, deckTileSizeClass(199, 170).labelFontSize);
    // A default-constructed class is the usual size. A width of 200 does not bring larger texts
    // while the height is still 169.
    EXPECT_EQ(deckTileSizeClass(200, 169), DeckTileSizeClass{});
    EXPECT_EQ(deckTileSizeClass(90, 78), DeckTileSizeClass{});
    const ActionDefinition withSubtitle{.id = "s", .label = "S", .subtitle = " Ctrl+S "};
    EXPECT_TRUE(deckTileShowsSubtitle(withSubtitle, 108, 96));
    EXPECT_FALSE(deckTileShowsSubtitle(withSubtitle, 107, 96));
    EXPECT_FALSE(deckTileShowsSubtitle(withSubtitle.copyWith({.subtitle = "  "}), 200, 200));
}

TEST(DesktopDeckViewModel, SpannedTilesCoverTheirCellsAndEmptySlotsArePlaceholders)
{
    const DesktopDeckView view =
        desktopDeckView(profile({action("big", {{"rowSpan", 2}, {"columnSpan", 2}}), action("covered"), action("b"),
                                 action("off", {}, false), action("blank", {}, true, "   ")}),
                        0);
    ASSERT_TRUE(view.hasProfile);
    const auto big = std::find_if(view.tiles.begin(), view.tiles.end(), [](auto &t) { return t.action.id == "big"; });
    // The iterator is read below, so a missing tile has to stop the test here.
    ASSERT_NE(big, view.tiles.end());
    EXPECT_EQ(big->rowSpan, 2);
    EXPECT_EQ(big->columnSpan, 2);
    // 15 cells, 4 under the big tile: 11 others, of which "b" is a tile and 10 are placeholders.
    EXPECT_EQ(view.tiles.size(), 12u);
    for (const DeckTileEntry &tile : view.tiles) {
        if (!tile.placeholder)
            continue;
        EXPECT_TRUE(tile.cell != 0 && tile.cell != 1 && tile.cell != 5 && tile.cell != 6) << tile.cell;
        EXPECT_EQ(tile.action.id, "empty-slot-" + std::to_string(tile.cell));
        EXPECT_FALSE(tile.action.isEnabled);
        EXPECT_EQ(tile.action.iconCodePoint, 0xE047);
    }
    EXPECT_TRUE(std::any_of(view.tiles.begin(), view.tiles.end(), [](auto &t) { return t.placeholder && t.cell == 3; }))
        << "a disabled action is drawn empty";
    // The 2 x 2 tile at cell 0 takes cells 0, 1, 5 and 6. This action sits at cell 1, so it gets
    // neither a tile nor a placeholder.
    EXPECT_TRUE(std::none_of(view.tiles.begin(), view.tiles.end(), [](auto &t) { return t.action.id == "covered"; }));
}

TEST(DesktopDeckViewModel, PagesAreClampedAndPlaceholdersNumberedGlobally)
{
    std::vector<ActionDefinition> actions;
    for (int i = 0; i < 31; ++i)
        actions.push_back(action("a" + std::to_string(i)));
    // 31 actions on 15 cells make three pages, so page 7 becomes index 2. That page starts at cell
    // 30 of the whole profile, which is why its first placeholder is number 31 and not 1.
    const DesktopDeckView last = desktopDeckView(profile(actions), 7);
    EXPECT_EQ(last.pageCount, 3);
    EXPECT_EQ(last.shownPage, 2);
    // Placeholders come before real tiles in the list, so a30 is last although its cell is the
    // first of the page.
    EXPECT_EQ(last.tiles.back().action.id, "a30");
    EXPECT_EQ(last.tiles.front().action.id, "empty-slot-31");
    EXPECT_FALSE(desktopDeckView(std::nullopt, 0).hasProfile);
    const DesktopDeckView clamped = desktopDeckView(profile({}, 0, 500), 0);
    EXPECT_EQ(clamped.rows, 1);
    EXPECT_EQ(clamped.columns, 128);
    // Stored sides are 64-bit: 2^32 + 2 is a huge side, not 2.
    Profile huge = profile({});
    // Cut to 32 bits these sides would be 2 and 3 and look valid, so the limits must be applied to
    // the full 64-bit value.
    huge.gridRows = (std::int64_t(1) << 32) + 2;
    huge.gridColumns = -(std::int64_t(1) << 32) + 3;
    const DesktopDeckView wrapped = desktopDeckView(huge, 0);
    EXPECT_EQ(wrapped.rows, 128);
    EXPECT_EQ(wrapped.columns, 1);
}

TEST(DesktopDeckViewModel, ARangeHoldsTheEntriesOfTheFullPageThatReachIntoIt)
{
    // A 2 x 3 tile anchored left of and above the range reaches into it; so does a tall one at
    // the range's right edge. Empty and disabled slots leave placeholders.
    std::vector<ActionDefinition> actions;
    for (int i = 0; i < 8 * 10; ++i)
        actions.push_back(action("a" + std::to_string(i), Json::object(), i % 7 != 3));
    actions[1 * 10 + 1].payload = {{"rowSpan", 2}, {"columnSpan", 3}};
    actions[2 * 10 + 6].payload = {{"rowSpan", 3}};
    // The last row now has no actions at all, so its ten cells are placeholders too.
    actions.resize(70);
    const Profile page = profile(actions, 8, 10);
    const DesktopDeckView full = desktopDeckView(page, 0);
    // The 2 x 3 tile hides five other cells and the tall one hides two.
    ASSERT_EQ(full.tiles.size(), 80u - 5 - 2);
    // Both ends of a range are included: {2, 4, 3, 6} means rows 2 to 4 and columns 3 to 6. The
    // tile anchored at row 1, column 1 ends at row 2, column 3, so it reaches into the first cell
    // of that range.
    for (const DeckCellRange range : {DeckCellRange{2, 4, 3, 6}, DeckCellRange{0, 0, 0, 9}, DeckCellRange{7, 7, 0, 0},
                                      DeckCellRange{2, 2, 2, 2}, DeckCellRange{}}) {
        std::vector<DeckTileEntry> expected;
        std::copy_if(full.tiles.begin(), full.tiles.end(), std::back_inserter(expected),
                     [&](const DeckTileEntry &e) { return range.reaches(e.row, e.column, e.rowSpan, e.columnSpan); });
        const DesktopDeckView part = desktopDeckView(page, 0, range);
        // The vectors are compared in order, so a partial page must keep the sequence of the full
        // one.
        EXPECT_EQ(part.tiles, expected) << range.firstRow << ".." << range.lastRow << " x " << range.firstColumn << ".."
                                        << range.lastColumn;
        EXPECT_EQ(part.cells, range);
    }
    const DesktopDeckView corner = desktopDeckView(page, 0, {2, 2, 2, 2});
    ASSERT_EQ(corner.tiles.size(), 1u) << "the cell under the span has only the span";
    EXPECT_EQ(corner.tiles[0].action.id, "a11");
}

TEST(DesktopDeckViewModel, TheCellsInViewAreEveryCellThatReachesIntoTheArea)
{
    // The largest page in windows of several sizes, and a small page that fits whole.
    const struct
    {
        QSizeF area;
        int rows;
        int columns;
    } cases[] = {{{1216, 681}, 128, 128}, {{700, 500}, 40, 40}, {{2000, 900}, 128, 3}, {{1216, 681}, 3, 5}};
    for (const auto &c : cases) {
        // With 128 columns the gaps alone need 1524 pixels, more than the 1216 available. Cells
        // stay at 24 and the grid is 4596 wide, so much of it lies outside the window.
        const DeckGridGeometry geometry = deckGridGeometry(c.area, c.rows, c.columns);
        const DeckCellRange range = deckCellsInView(geometry, c.area, c.rows, c.columns, 8);
        const QRectF area(QPointF(0, 0), c.area);
        std::set<int> shownRows, shownColumns;
        for (int row = 0; row < c.rows; ++row) {
            for (int column = 0; column < c.columns; ++column) {
                // Each cell is grown by the same 8 pixels that deckCellsInView was given as its
                // margin, so both sides apply the same test.
                if (!area.intersects(geometry.cellRect(row, column).adjusted(-8, -8, 8, 8)))
                    continue;
                shownRows.insert(row);
                shownColumns.insert(column);
                EXPECT_TRUE(range.reaches(row, column, 1, 1)) << row << ", " << column;
            }
        }
        ASSERT_FALSE(shownRows.empty());
        // No more than a row and a column on each side of what shows.
        EXPECT_LE(range.lastRow - range.firstRow + 1, int(shownRows.size()) + 2) << c.rows;
        EXPECT_LE(range.lastColumn - range.firstColumn + 1, int(shownColumns.size()) + 2) << c.columns;
    }
    // One range holds another only if it contains all of it: row 6 lies outside rows 2 to 5. The
    // default range holds even the largest page.
    EXPECT_TRUE(DeckCellRange{}.holds({0, 127, 0, 127}));
    EXPECT_FALSE((DeckCellRange{2, 5, 2, 5}).holds({2, 6, 2, 5}));
}

TEST(DesktopDeckViewModel, SwipesTurnThePageAbove300PixelsPerSecond)
{
    const struct
    {
        int shown;
        double velocity;
        int page;
    } rows[] = {
        {2, -301, 2}, {2, 301, 1}, {2, 300, 2}, {2, -300, 2}, {0, -301, 1}, {0, 301, 0}, {1, -1000, 2},
    };
    for (const auto &row : rows)
        EXPECT_EQ(deckPageAfterSwipe(row.shown, 3, row.velocity), row.page) << row.shown << " " << row.velocity;
    EXPECT_EQ(deckPageAfterSwipe(0, 1, -1000), 0);
}

} // namespace
} // namespace bruneld
