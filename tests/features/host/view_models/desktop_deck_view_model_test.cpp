#include "features/host/view_models/desktop_deck_view_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bruneld {
namespace {

ActionDefinition action(std::string id, Json payload = Json::object(), bool enabled = true, std::string label = "A")
{
    return {.id = std::move(id), .label = std::move(label), .isEnabled = enabled, .payload = std::move(payload)};
}

Profile profile(std::vector<ActionDefinition> actions, int rows = 3, int columns = 5)
{
    return {.id = "p", .name = "Deck", .actions = std::move(actions), .gridRows = rows, .gridColumns = columns};
}

TEST(DesktopDeckViewModel, CellSizesAreClampedAndTheGridCentred)
{
    const DeckGridGeometry narrow = deckGridGeometry({436, 400}, 3, 5);
    EXPECT_DOUBLE_EQ(narrow.cellWidth, (436.0 - 48) / 5);
    const DeckTileSizeClass size = deckTileSizeClass(narrow.cellWidth, narrow.cellHeight);
    EXPECT_TRUE(size.compact);
    EXPECT_FALSE(size.tight);
    EXPECT_EQ(size.iconSize, 22);

    const DeckGridGeometry wide = deckGridGeometry({2400, 900}, 3, 5);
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
    EXPECT_EQ(tiny.cellWidth, 24);
    EXPECT_EQ(tiny.cellHeight, 24);
    EXPECT_LT(tiny.grid.left(), 0);
    EXPECT_EQ(deckGridGeometry({std::nan(""), 50}, 3, 5).cellWidth, 68);

    EXPECT_EQ(wide.cellRect(1, 2), QRectF(wide.grid.left() + 2 * 312, wide.grid.top() + 272, 300, 260));
    EXPECT_EQ(wide.cellRect(0, 0, 2, 2).size(), QSizeF(2 * 300 + 12, 2 * 260 + 12));
}

TEST(DesktopDeckViewModel, SizeClasses)
{
    EXPECT_TRUE(deckTileSizeClass(71, 100).tight);
    EXPECT_TRUE(deckTileSizeClass(100, 61).tight);
    EXPECT_FALSE(deckTileSizeClass(72, 62).tight);
    EXPECT_TRUE(deckTileSizeClass(72, 62).compact);
    EXPECT_TRUE(deckTileSizeClass(100, 77).compact);
    // Large tiles get larger texts; just below the bound the usual ones.
    EXPECT_GT(deckTileSizeClass(200, 170).labelFontSize, deckTileSizeClass(199, 170).labelFontSize);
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
    EXPECT_TRUE(std::none_of(view.tiles.begin(), view.tiles.end(), [](auto &t) { return t.action.id == "covered"; }));
}

TEST(DesktopDeckViewModel, PagesAreClampedAndPlaceholdersNumberedGlobally)
{
    std::vector<ActionDefinition> actions;
    for (int i = 0; i < 31; ++i)
        actions.push_back(action("a" + std::to_string(i)));
    const DesktopDeckView last = desktopDeckView(profile(actions), 7);
    EXPECT_EQ(last.pageCount, 3);
    EXPECT_EQ(last.shownPage, 2);
    EXPECT_EQ(last.tiles.back().action.id, "a30");
    EXPECT_EQ(last.tiles.front().action.id, "empty-slot-31");
    EXPECT_FALSE(desktopDeckView(std::nullopt, 0).hasProfile);
    const DesktopDeckView clamped = desktopDeckView(profile({}, 0, 500), 0);
    EXPECT_EQ(clamped.rows, 1);
    EXPECT_EQ(clamped.columns, 128);
    // Stored sides are 64-bit: 2^32 + 2 is a huge side, not 2.
    Profile huge = profile({});
    huge.gridRows = (std::int64_t(1) << 32) + 2;
    huge.gridColumns = -(std::int64_t(1) << 32) + 3;
    const DesktopDeckView wrapped = desktopDeckView(huge, 0);
    EXPECT_EQ(wrapped.rows, 128);
    EXPECT_EQ(wrapped.columns, 1);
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
