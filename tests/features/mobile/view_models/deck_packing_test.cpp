/*
 * Checks how button previews are laid out on pages of a fixed grid. Spans are read leniently from
 * each payload, then packDeck places the tiles first fit in list order and drops the empty slots.
 * Its layout gives the page count and feeds deckRowsInUse, and currentDeckPage holds a stored page
 * within such a count.
 */
#include "features/mobile/view_models/deck_packing.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld {
namespace {

ActionButtonPreview tile(std::string id, Json payload = Json::object())
{
    ActionButtonPreview preview;
    preview.id = std::move(id);
    // Copied from preview.id, since id has already been moved from. A label with text also keeps
    // the tile apart from a placeholder.
    preview.label = preview.id;
    preview.kind = "keystroke";
    preview.payload = std::move(payload);
    return preview;
}

// An empty slot as the packing meets it: its own kind of id, a blank label and the disabled flag
// together. Being disabled is not enough to be left out, as the dimmed tile below shows.
ActionButtonPreview placeholder(int slot)
{
    ActionButtonPreview preview = tile("empty-slot-" + std::to_string(slot));
    preview.label = "  ";
    preview.disabled = true;
    return preview;
}

TEST(DeckSpanTest, ReadsSpanValuesLeniently)
{
    struct Row
    {
        const char *name;
        Json value;
        int span;
    };
    // Numbers are rounded and held between 1 and maxSpannedGridSide. Text counts only if it is a
    // whole integer that fits: "2" gives 2, but "2.5" gives 1 where the number 2.5 gives 3, and
    // overlong digits give 1 where a huge number gives the maximum. Anything else falls back to 1.
    const Row rows[] = {
        {"integer 3", 3, 3},
        {"text 2", "2", 2},
        {"2.5 rounds half away", 2.5, 3},
        {"0", 0, 1},
        {"-1", -1, 1},
        {"text x", "x", 1},
        {"text 2.5 is no integer", "2.5", 1},
        {"null", nullptr, 1},
        {"1e300 counts as the grid side", 1e300, maxSpannedGridSide},
        {"huge integer", std::numeric_limits<std::int64_t>::max(), maxSpannedGridSide},
        {"infinite text", "1e999", 1},
        {"too long digits", "99999999999999999999999", 1},
        {"boolean", true, 1},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(previewRowSpan(tile("a", Json{{"rowSpan", row.value}})), row.span) << row.name;
        EXPECT_EQ(previewColumnSpan(tile("a", Json{{"columnSpan", row.value}})), row.span) << row.name;
    }
    EXPECT_EQ(previewRowSpan(tile("absent")), 1);
    // An array has no rowSpan key to look up, so the default has to come without a failed lookup.
    EXPECT_EQ(previewRowSpan(tile("payload no object", Json::array({1, 2}))), 1);
}

TEST(DeckSpanTest, SwipeSuppressionGoesToControlSurfacesOnly)
{
    struct Row
    {
        const char *kind;
        Json payload;
        bool suppresses;
    };
    // A volumeKnob needs no payload. For keyLogic the controlSurface value decides, and "button"
    // or no value leaves swipes alone; on a keystroke the same key has no effect.
    const Row rows[] = {
        {"volumeKnob", Json::object(), true},
        {"keyLogic", Json{{"controlSurface", "wheel"}}, true},
        {"keyLogic", Json{{"controlSurface", "stick3d"}}, true},
        {"keyLogic", Json{{"controlSurface", "trackpad"}}, true},
        {"keyLogic", Json{{"controlSurface", "button"}}, false},
        {"keyLogic", Json::object(), false},
        {"lcdTicker", Json::object(), false},
        {"keystroke", Json{{"controlSurface", "wheel"}}, false},
    };
    for (const Row &row : rows) {
        ActionButtonPreview preview = tile("t", row.payload);
        preview.kind = row.kind;
        EXPECT_EQ(suppressesDeckSwipes(preview), row.suppresses) << row.kind << " " << row.payload.dump();
    }
}

TEST(DeckPackingTest, PacksFirstFitAndLeavesEmptySlotsOut)
{
    {
        std::vector<ActionButtonPreview> actions{placeholder(0), placeholder(1), placeholder(2)};
        const DeckLayout layout = packDeck(actions, 3, 5);
        EXPECT_TRUE(layout.tiles.empty()) << "all placeholders";
        // A deck without tiles still has one page, so page 0 stays valid for currentDeckPage.
        EXPECT_EQ(layout.pageCount, 1);
    }
    {
        ActionButtonPreview dimmed = tile("dimmed");
        dimmed.disabled = true;
        std::vector<ActionButtonPreview> actions{placeholder(0), tile("a"), dimmed, placeholder(3), tile("b")};
        // The three real tiles fill the single row of three exactly. If the two placeholders took
        // cells as well, five would spill onto a second page.
        const DeckLayout layout = packDeck(actions, 1, 3);
        ASSERT_EQ(layout.tiles.size(), 3u);
        EXPECT_EQ(layout.tiles[0].item->id, "a");
        EXPECT_EQ(layout.tiles[0].column, 0) << "the empty slot before it takes no cell";
        EXPECT_EQ(layout.tiles[1].item->id, "dimmed");
        EXPECT_EQ(layout.tiles[1].column, 1);
        EXPECT_EQ(layout.tiles[2].item->id, "b");
        EXPECT_EQ(layout.pageCount, 1);
    }
    {
        std::vector<ActionButtonPreview> actions{tile("wide", Json{{"columnSpan", 1e300}, {"rowSpan", "2"}}),
                                                 tile("next")};
        // 1e300 is read as maxSpannedGridSide and then cut to the 3 columns here. With a row span
        // of 2 the tile covers the whole 2 x 3 page, so the next one has to open page 1.
        const DeckLayout layout = packDeck(actions, 2, 3);
        ASSERT_EQ(layout.tiles.size(), 2u);
        EXPECT_EQ(layout.tiles[0].columnSpan, 3) << "cut to the grid";
        EXPECT_EQ(layout.tiles[0].rowSpan, 2);
        EXPECT_EQ(layout.tiles[1].page, 1);
        EXPECT_EQ(layout.pageCount, 2);
    }
}

TEST(DeckPackingTest, RowsInUseReachTheLowestTileOfAnyPage)
{
    struct Row
    {
        const char *name;
        std::vector<ActionButtonPreview> actions;
        int rows, columns, inUse;
    };
    // The result is the largest over all pages: five tiles on 2 x 2 use two rows on the first page
    // and one on the next, which gives 2. An empty layout counts as 1, and a span of 9 is cut to
    // the 3 rows of its grid.
    const Row rows[] = {
        {"no tiles", {placeholder(0)}, 4, 6, 1},
        {"one row", {tile("a"), tile("b")}, 4, 6, 1},
        {"a 2-row span", {tile("pad", Json{{"rowSpan", 2}}), tile("b")}, 4, 6, 2},
        {"wrapped to the second row", {tile("a"), tile("b"), tile("c")}, 4, 2, 2},
        {"a full first page, one tile on the next", {tile("a"), tile("b"), tile("c"), tile("d"), tile("e")}, 2, 2, 2},
        {"a span taller than the grid", {tile("tall", Json{{"rowSpan", 9}})}, 3, 3, 3},
    };
    for (const Row &row : rows) {
        const DeckLayout layout = packDeck(row.actions, row.rows, row.columns);
        EXPECT_EQ(deckRowsInUse(layout, row.rows), row.inUse) << row.name;
    }
}

TEST(DeckPackingTest, StoredPageIsClampedToTheLayout)
{
    // Pages count from 0, so the last of 3 is 2. The 64-bit maximum has to be compared at full
    // width: cut to 32 bits it would be -1 and give page 0 instead of the last.
    EXPECT_EQ(currentDeckPage(0, 1), 0);
    EXPECT_EQ(currentDeckPage(7, 3), 2) << "beyond the last shows the last";
    EXPECT_EQ(currentDeckPage(-4, 3), 0);
    EXPECT_EQ(currentDeckPage(std::numeric_limits<std::int64_t>::max(), 2), 1);
}

} // namespace
} // namespace bruneld
