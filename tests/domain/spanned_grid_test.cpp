/*
 * Checks how tiles with row and column spans are placed on a grid. The slot layout takes an item's
 * list index as its cell and cuts or hides what does not fit; the packed layout puts each item
 * into the first free place large enough, adding pages as needed. `grid` turns test boxes into
 * layout arguments and `describe` turns the resulting tiles into one string, so a table row can
 * compare a whole layout. The occupied cells from the slot layout feed fitRequestedSpan, which
 * cuts a requested size to the room around a slot.
 */
#include "domain/action_definition.h"
#include "domain/spanned_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace bruneld {
namespace {

// The column span comes before the row span, so Box{'a', 3, 2} is three columns wide and two rows
// high. `describe` prints them the other way round, as 2x3. The defaults give a shown tile of one
// cell.
struct Box
{
    char name = '?';
    int columnSpan = 1;
    int rowSpan = 1;
    bool shown = true;
};

using Boxes = std::vector<std::optional<Box>>;

// Rows and columns are passed on unchecked, so the layouts' own limits are what the tests with bad
// sizes exercise. The initialisers keep the order in which the members are declared, as C++
// demands of designated ones.
SpannedGridArguments<Box> grid(const Boxes &items, int rows, int columns, std::set<int> ignore = {})
{
    return {
        .columnSpan = [](const Box &box) { return box.columnSpan; },
        .columns = columns,
        .include = [](const Box &box) { return box.shown; },
        .items = items,
        .rowSpan = [](const Box &box) { return box.rowSpan; },
        .rows = rows,
        .ignoreIndices = std::move(ignore),
    };
}

// "name@page:row,column rowSpan x columnSpan" for each tile, in layout order.
std::string describe(const std::vector<SpannedGridTile<Box>> &tiles)
{
    std::string text;
    for (const auto &tile : tiles) {
        if (!text.empty())
            text += ' ';
        // The number after # is the item's index in the input list, not its place among the tiles:
        // with slot 0 ignored, the second box still prints as b#1.
        text += std::string(1, tile.item.name) + "#" + std::to_string(tile.index) + "@" + std::to_string(tile.page)
                + ":" + std::to_string(tile.row) + "," + std::to_string(tile.column) + " "
                + std::to_string(tile.rowSpan) + "x" + std::to_string(tile.columnSpan);
    }
    return text;
}

TEST(SpannedGridLayout, SlotLayout)
{
    const Box one{'o'};
    const struct
    {
        const char *name;
        // An entry's position in the list is its slot, and nullopt leaves that slot empty. In the
        // 2x2 case the fifth entry has index 4, past the last cell 3, so it is dropped.
        Boxes items;
        int rows, columns;
        std::set<int> ignore;
        std::string tiles;
        // Cells are numbered row * columns + column. In the first case the tile in slot 3 asks for
        // three columns, but only columns 3 and 4 are left of five, so over two rows it covers 3,
        // 4, 8 and 9. In the case cut from above, the tile in slot 1 also covers 4, which leaves
        // the one in slot 3 a single column.
        std::set<int> occupied;
    } rows[] = {
        {"2x3 in slot 3 of 3x5 is cut at the edge; slot 4 is covered",
         {std::nullopt, std::nullopt, std::nullopt, Box{'a', 3, 2}, Box{'b'}},
         3,
         5,
         {},
         "a#3@0:0,3 2x2",
         {3, 4, 8, 9}},
        {"column span 9 covers the row; row span on the last row gives 1",
         {Box{'a', 9, 1}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, std::nullopt, Box{'b', 1, 4}},
         3,
         5,
         {},
         "a#0@0:0,0 1x5 b#10@0:2,0 1x1",
         {0, 1, 2, 3, 4, 10}},
        {"ignored slot 0 is neither placed nor occupied", {Box{'a', 2, 2}, Box{'b'}}, 3, 5, {0}, "b#1@0:0,1 1x1", {1}},
        {"absent and hidden entries, and items beyond the grid",
         {std::nullopt, Box{'h', 1, 1, false}, Box{'a'}, Box{'b'}, Box{'c'}},
         2,
         2,
         {},
         "a#2@0:1,0 1x1 b#3@0:1,1 1x1",
         {2, 3}},
        {"column span cut by a tile from the row above",
         {std::nullopt, Box{'a', 1, 2}, std::nullopt, Box{'b', 3, 1}},
         3,
         3,
         {},
         "a#1@0:0,1 2x1 b#3@0:1,0 1x1",
         {1, 3, 4}},
        {"spans below 1 count as 1",
         {Box{'a', 0, -4}, Box{'b', -1, 0}},
         2,
         2,
         {},
         "a#0@0:0,0 1x1 b#1@0:0,1 1x1",
         {0, 1}},
        {"a tile fills the grid and hides the rest",
         {Box{'a', 2, 2}, one, one, one},
         2,
         2,
         {},
         "a#0@0:0,0 2x2",
         {0, 1, 2, 3}},
    };
    for (const auto &row : rows) {
        const auto layout = buildSpannedGridLayout(grid(row.items, row.rows, row.columns, row.ignore));
        EXPECT_EQ(describe(layout.tiles), row.tiles) << row.name;
        // Checked apart from the tiles, because a tile can be listed correctly while the cells it
        // covers are wrong, and fitRequestedSpan works from those cells.
        EXPECT_EQ(layout.occupied, row.occupied) << row.name;
    }
}

TEST(SpannedGridLayout, PackedPages)
{
    const struct
    {
        const char *name;
        // Here the list position only sets the order of placing, and absent or hidden entries
        // leave no gap. Spans are cut to the grid before a place is sought, so a tile of 5 rows
        // takes 3 in a 3-row grid instead of never fitting.
        Boxes items;
        int rows, columns;
        // Tiles stay in item order, not page order. In the last case a takes the top row of page
        // 0, b and c need a full page each and go to pages 1 and 2, and d then returns to the free
        // row on page 0.
        std::string tiles;
        // This is 1 even when no tile was placed, so page 0 exists for an empty list.
        int pageCount;
    } rows[] = {
        {"a later small item fills the hole on page 0",
         {Box{'a'}, Box{'b', 2, 2}, Box{'c'}},
         2,
         2,
         "a#0@0:0,0 1x1 b#1@1:0,0 2x2 c#2@0:0,1 1x1",
         2},
        {"rows 0 is one row",
         {Box{'a'}, Box{'b'}, Box{'c', 1, 5}},
         0,
         2,
         "a#0@0:0,0 1x1 b#1@0:0,1 1x1 c#2@1:0,0 1x1",
         2},
        {"5 rows in a 3-row grid get 3", {Box{'a', 1, 5}, Box{'b'}}, 3, 2, "a#0@0:0,0 3x1 b#1@0:0,1 1x1", 1},
        {"nothing included", {std::nullopt, Box{'h', 1, 1, false}}, 2, 2, "", 1},
        {"no items", {}, 3, 5, "", 1},
        {"wide item skips to the next row",
         {Box{'a'}, Box{'b', 2, 1}, Box{'c'}},
         2,
         2,
         "a#0@0:0,0 1x1 b#1@0:1,0 1x2 c#2@0:0,1 1x1",
         1},
        {"a page gap stays open for a later item",
         {Box{'a', 2, 1}, Box{'b', 2, 2}, Box{'c', 2, 2}, Box{'d', 1, 1}},
         2,
         2,
         "a#0@0:0,0 1x2 b#1@1:0,0 2x2 c#2@2:0,0 2x2 d#3@0:1,0 1x1",
         3},
    };
    for (const auto &row : rows) {
        const auto layout = buildPackedSpannedGridPages(grid(row.items, row.rows, row.columns));
        EXPECT_EQ(describe(layout.tiles), row.tiles) << row.name;
        EXPECT_EQ(layout.pageCount, row.pageCount) << row.name;
    }
}

TEST(SpannedGridLayout, TilesForPage)
{
    // Each 2x2 box needs a page of its own, so b goes to page 1 and d to page 2, while c returns
    // to page 0 beside a.
    const Boxes items{Box{'a'}, Box{'b', 2, 2}, Box{'c'}, Box{'d', 2, 2}};
    const auto layout = buildPackedSpannedGridPages(grid(items, 2, 2));
    EXPECT_EQ(describe(layout.tilesForPage(0)), "a#0@0:0,0 1x1 c#2@0:0,1 1x1");
    EXPECT_EQ(describe(layout.tilesForPage(2)), "d#3@2:0,0 2x2");
    // Pages count from 0, so pageCount is the first number past the end. A page outside the range
    // gives an empty list, not an error.
    EXPECT_TRUE(layout.tilesForPage(layout.pageCount).empty());
    EXPECT_TRUE(layout.tilesForPage(-1).empty());
}

TEST(SpannedGridLayout, FitRequestedSpan)
{
    const struct
    {
        const char *name;
        // A slot that is occupied, negative or past the last cell (15 in a 3x5 grid, whose cells
        // end at 14) still gives 1x1. The result therefore never says that nothing fits; a caller
        // has to check the slot itself.
        int slot, rows, columns;
        // The width is settled first, over all the requested rows, and the height after it. With
        // cell 10 taken, column 0 is not free through all three rows, so the width falls to 1 and
        // the height stops at 2, although 3 columns by 2 rows were free. With cell 7 taken,
        // columns 0 and 1 are free all the way down, giving 2 by 3.
        std::set<int> occupied;
        int requestedColumns, requestedRows;
        // Columns come first, so {2, 1} is two wide and one high. That is what slot 13 gets: it
        // lies in the last row at column 3, with two columns left.
        FittedSpan fitted;
    } rows[] = {
        {"3x3 at slot 0 of an empty 3x5", 0, 3, 5, {}, 3, 3, {3, 3}},
        {"3x3 at slot 13 of an empty 3x5", 13, 3, 5, {}, 3, 3, {2, 1}},
        {"occupied slot", 6, 3, 5, {6}, 3, 3, {1, 1}},
        {"third row blocked at the slot's column", 0, 3, 5, {10}, 3, 3, {1, 2}},
        {"second row blocked further right", 0, 3, 5, {7}, 3, 3, {2, 3}},
        {"request below 1", 2, 3, 5, {}, 0, -1, {1, 1}},
        {"slot beyond the page", 15, 3, 5, {}, 2, 2, {1, 1}},
        {"negative slot", -1, 3, 5, {}, 2, 2, {1, 1}},
    };
    for (const auto &row : rows) {
        const FittedSpan fitted = fitRequestedSpan({.slotIndex = row.slot,
                                                    .columns = row.columns,
                                                    .occupied = row.occupied,
                                                    .requestedColumnSpan = row.requestedColumns,
                                                    .requestedRowSpan = row.requestedRows,
                                                    .rows = row.rows});
        EXPECT_EQ(fitted, row.fitted) << row.name << ": got " << fitted.columnSpan << "x" << fitted.rowSpan;
    }
}

TEST(SpannedGridLayout, FitRequestedSpanWithOwnSlotIgnored)
{
    const Boxes items{Box{'a', 2, 2}, Box{'b'}, Box{'c'}, std::nullopt, std::nullopt, Box{'d'}};
    // Ignoring slot 0 takes the tile being resized out of the occupied cells; otherwise its own
    // slot would count as taken and the answer would be 1x1. What remains is 1, 2 and 5, so column
    // 1 is blocked at the top and column 0 is free for all three rows, giving {1, 3}.
    const auto layout = buildSpannedGridLayout(grid(items, 3, 3, {0}));
    const FittedSpan fitted = fitRequestedSpan({.slotIndex = 0,
                                                .columns = 3,
                                                .occupied = layout.occupied,
                                                .requestedColumnSpan = 3,
                                                .requestedRowSpan = 3,
                                                .rows = 3});
    EXPECT_EQ(fitted, (FittedSpan{1, 3}));
}

// Stored or received grid sizes can be anything: below 1 counts as 1, above 128 as 128.
TEST(SpannedGridLayout, BadGridSizes)
{
    const struct
    {
        const char *name;
        int rows, columns;
        int usableRows, usableColumns;
    } rows[] = {
        {"0 columns", 3, 0, 3, 1},
        {"-3 columns", 3, -3, 3, 1},
        {"100000 columns", 2, 100000, 2, 128},
        {"0 rows", 0, 4, 1, 4},
        {"-3 rows", -3, 4, 1, 4},
        {"100000 rows and columns", 100000, 100000, 128, 128},
        {"int limits", std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 128, 1},
    };
    // The first box asks for more than the largest grid and so fills whatever size is really used,
    // which makes its spans a direct reading of the usable rows and columns.
    const Boxes items{Box{'a', 1000000, 1000000}, Box{'b'}, Box{'c', 2, 1}};
    for (const auto &row : rows) {
        const auto slots = buildSpannedGridLayout(grid(items, row.rows, row.columns));
        // ASSERT, because the next checks read the first tile.
        ASSERT_FALSE(slots.tiles.empty()) << row.name;
        EXPECT_EQ(slots.tiles[0].rowSpan, row.usableRows) << row.name;
        EXPECT_EQ(slots.tiles[0].columnSpan, row.usableColumns) << row.name;
        // The one tile covers every cell, at most 128 * 128 = 16384 of them.
        EXPECT_EQ(slots.occupied.size(), std::size_t(row.usableRows * row.usableColumns)) << row.name;

        const auto packed = buildPackedSpannedGridPages(grid(items, row.rows, row.columns));
        ASSERT_EQ(packed.tiles.size(), 3u) << row.name;
        EXPECT_EQ(packed.tiles[0].rowSpan, row.usableRows) << row.name;
        EXPECT_EQ(packed.tiles[0].columnSpan, row.usableColumns) << row.name;
        // Page 0 is full after the first box, so the second has to open page 1.
        EXPECT_EQ(packed.tiles[1].page, 1) << row.name;
        // The last box asks for two columns and gets one where the grid has only one.
        EXPECT_EQ(packed.tiles[2].columnSpan, std::min(2, row.usableColumns)) << row.name;

        const std::set<int> none;
        const FittedSpan fitted = fitRequestedSpan({.slotIndex = 0,
                                                    .columns = row.columns,
                                                    .occupied = none,
                                                    .requestedColumnSpan = 1000000,
                                                    .requestedRowSpan = 1000000,
                                                    .rows = row.rows});
        EXPECT_EQ(fitted, (FittedSpan{row.usableColumns, row.usableRows})) << row.name;
    }
}

TEST(SpannedGridLayout, SixtyFourBitSidesAreCutBeforeNarrowing)
{
    // Narrowed to 32 bits first, this value would become 2 and the next one 3, both of which look
    // like usable sizes. Cutting the 64-bit value gives 128 and 1 instead.
    EXPECT_EQ(usableGridSide((std::int64_t(1) << 32) + 2), 128);
    EXPECT_EQ(usableGridSide(-(std::int64_t(1) << 32) + 3), 1);
    EXPECT_EQ(usableGridSide(std::numeric_limits<std::int64_t>::max()), 128);
    EXPECT_EQ(usableGridSide(7), 7);
}

// The host's editor drops a disabled or blank action from the grid; the phone's deck drops only
// what is both, so a disabled tile with a label, or an enabled one without, still shows there.
TEST(SpannedGridLayout, EmptySlotRulesOfEachRole)
{
    const struct
    {
        const char *name;
        bool enabled;
        // A label of spaces or tabs counts the same as an empty one, under both rules.
        const char *label;
        bool emptyOnHost, emptyOnDeck;
    } rows[] = {
        {"enabled, labelled", true, "Mute", false, false},
        {"disabled, labelled", false, "Mute", true, false},
        {"enabled, blank", true, " \t ", true, false},
        {"enabled, no label", true, "", true, false},
        {"disabled, blank (a placeholder)", false, "  ", true, true},
        {"disabled, no label", false, "", true, true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(isEmptyHostSlot(row.enabled, row.label), row.emptyOnHost) << row.name;
        EXPECT_EQ(isEmptyDeckSlot(row.enabled, row.label), row.emptyOnDeck) << row.name;
    }
}

TEST(SpannedGridLayout, EmptyCallbacksMeanShownAndOneByOne)
{
    const Boxes items{Box{'a', 3, 3}, Box{'b', 1, 1, false}};
    // With no callbacks set, the boxes' own fields have no effect: a asks for 3x3 but takes one
    // cell, and b is placed although its `shown` is false.
    const SpannedGridArguments<Box> arguments{.columns = 2, .items = items, .rows = 2};
    EXPECT_EQ(describe(buildSpannedGridLayout(arguments).tiles), "a#0@0:0,0 1x1 b#1@0:0,1 1x1");
    EXPECT_EQ(describe(buildPackedSpannedGridPages(arguments).tiles), "a#0@0:0,0 1x1 b#1@0:0,1 1x1");
}

// The deck lays out actions with the spans kept in their payloads.
TEST(SpannedGridLayout, ActionsWithPayloadSpans)
{
    const auto action = [](const char *json) { return std::optional(ActionDefinition::fromJson(Json::parse(json))); };
    // The row span of the last action is the text "2", not a number, and must still be read as 2.
    const std::vector<std::optional<ActionDefinition>> actions{
        action(R"({"id":"wide","kind":"text","payload":{"columnSpan":2}})"),
        action(R"({"id":"off","kind":"text","isEnabled":false})"),
        action(R"({"id":"tall","kind":"text","payload":{"rowSpan":"2"}})"),
    };
    const SpannedGridArguments<ActionDefinition> arguments{
        .columnSpan = [](const ActionDefinition &a) { return a.columnSpan(); },
        .columns = 3,
        .include = [](const ActionDefinition &a) { return a.isEnabled; },
        .items = actions,
        .rowSpan = [](const ActionDefinition &a) { return a.rowSpan(); },
        .rows = 2,
    };
    const auto layout = buildPackedSpannedGridPages(arguments);
    ASSERT_EQ(layout.tiles.size(), 2u);
    EXPECT_EQ(layout.tiles[0].item.id, "wide");
    EXPECT_EQ(layout.tiles[1].item.id, "tall");
    // The first tile takes columns 0 and 1, and the disabled action takes no room, so the tall one
    // starts in column 2 and fits on the same page.
    EXPECT_EQ(layout.tiles[1].column, 2);
    EXPECT_EQ(layout.tiles[1].rowSpan, 2);
    EXPECT_EQ(layout.pageCount, 1);
}

} // namespace
} // namespace bruneld
