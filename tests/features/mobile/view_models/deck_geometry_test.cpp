/*
 * Checks how the deck's grid is fitted to the room it gets. controllerFrame picks rows, columns,
 * cell aspect and spacing from the room; deckCellGeometry turns numbers of that sort into a cell
 * size and a top offset, and deckTileRect places a single tile from its result. A room that cannot
 * hold the grid gives an empty optional, so callers have to test the result before they use it.
 */
#include "features/mobile/view_models/deck_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld {
namespace {

TEST(ControllerFrameTest, WideLandscapeAndSpacingRules)
{
    struct Row
    {
        const char *name;
        QSizeF room;
        double scale;
        bool wide;
        double aspect;
        double spacing;
    };
    // Landscape means wider than high, so 500 x 500 is not. Wide starts at a width of 700,
    // whatever the orientation, so the 400 x 300 box is landscape without being wide. Wide rows
    // space their cells by 18 times the scale, 18 * 0.7 = 12.6 for the landscape phone; the others
    // here get 12.
    const Row rows[] = {
        {"phone portrait", {390, 780}, 1.0, false, 0.9, 12},
        {"699 wide portrait", {699, 900}, 1.0, false, 0.9, 12},
        {"700 counts as wide", {700, 900}, 1.4, true, 0.96, 18 * 1.4},
        {"landscape phone", {780, 390}, 0.7, true, 1.02, 18 * 0.7},
        {"small landscape box", {400, 300}, 1.0, false, 1.02, 12},
        {"square is not landscape", {500, 500}, 1.0, false, 0.9, 12},
    };
    for (const Row &row : rows) {
        const ControllerFrame frame = controllerFrame(row.room, 3, 5, row.scale);
        EXPECT_EQ(frame.wide, row.wide) << row.name;
        EXPECT_DOUBLE_EQ(frame.aspectRatio, row.aspect) << row.name;
        EXPECT_DOUBLE_EQ(frame.spacing, row.spacing) << row.name;
    }
    // Counts out of range are clamped, not refused. The room is upright, so no turn can swap the
    // two numbers.
    const ControllerFrame clamped = controllerFrame({390, 780}, 0, 100000, 1.0);
    EXPECT_EQ(clamped.rows, 1);
    EXPECT_EQ(clamped.columns, 128);

    // A grid made for an upright phone is turned with a landscape room, rows to columns; one that
    // is already wide, and any grid upright, keeps its shape.
    struct Turn
    {
        const char *name;
        QSizeF room;
        int rows, columns, shownRows, shownColumns;
    };
    const Turn turns[] = {
        {"tall grid, landscape", {844, 390}, 6, 4, 4, 6},
        {"wide grid, landscape", {844, 390}, 3, 5, 3, 5},
        {"tall grid, upright", {390, 844}, 6, 4, 6, 4},
        {"square grid, landscape", {844, 390}, 4, 4, 4, 4},
    };
    for (const Turn &turn : turns) {
        const ControllerFrame frame = controllerFrame(turn.room, turn.rows, turn.columns, 1.0);
        EXPECT_EQ(frame.rows, turn.shownRows) << turn.name;
        EXPECT_EQ(frame.columns, turn.shownColumns) << turn.name;
    }
}

TEST(DeckCellGeometryTest, CellsFillAndAlignment)
{
    DeckCellRequest request{.inner = {320, 600}, .rows = 3, .columns = 3, .spacing = 10, .aspectRatio = 1.0};
    // Two gaps of 10 leave (320 - 20) / 3 = 100 for each cell's width. The request is altered step
    // by step from here on, while top keeps this first result for the tile rectangle at the end.
    const auto top = deckCellGeometry(request);
    ASSERT_TRUE(top);
    EXPECT_DOUBLE_EQ(top->cellWidth, 100);
    EXPECT_DOUBLE_EQ(top->cellHeight, 100) << "width / aspect, below the row height";
    EXPECT_DOUBLE_EQ(top->topOffset, 0);

    request.alignment = MobileControllerGridAlignment::center;
    // Three cells of 100 and two gaps make the grid 320 high, so 280 px are free: 140 go above it
    // when centred, all 280 when it sits at the bottom.
    EXPECT_DOUBLE_EQ(deckCellGeometry(request)->topOffset, (600 - 320) / 2.0);
    request.alignment = MobileControllerGridAlignment::bottom;
    EXPECT_DOUBLE_EQ(deckCellGeometry(request)->topOffset, 600 - 320);

    request.heightScale = 1.3;
    EXPECT_DOUBLE_EQ(deckCellGeometry(request)->cellHeight, 130);

    request.fillAvailableSpace = true;
    const auto filled = deckCellGeometry(request);
    EXPECT_DOUBLE_EQ(filled->cellHeight, (600 - 20) / 3.0) << "fill takes the row height";
    // 580 / 3 has no exact double, so three rows and their gaps may miss 600 by a rounding error.
    EXPECT_NEAR(filled->topOffset, 0, 1e-9) << "no slack to place";

    request.fillAvailableSpace = false;
    request.inner = {320, 200};
    // heightScale is still 1.3 and would ask for 130, but a row has only 60.
    EXPECT_DOUBLE_EQ(deckCellGeometry(request)->cellHeight, (200 - 20) / 3.0) << "capped at the row height";

    const auto rect = deckTileRect(*top, 1, 1, 2, 2);
    // Row 1 and column 1 start after one cell and one gap, 100 + 10 = 110. A span of 2 covers two
    // cells and the gap between them, 210.
    EXPECT_EQ(rect, QRectF(110, 110, 210, 210));
}

TEST(DeckCellGeometryTest, NoRoomDrawsNothing)
{
    // A width of 10 or a height of 5 is used up by the two gaps of 10 before any cell gets a
    // share. NaN compares false with every number, so a plain "<= 0" test would let it through.
    const QSizeF rooms[] = {{0, 600}, {10, 600}, {320, 0}, {320, 5}, {std::numeric_limits<double>::quiet_NaN(), 100}};
    for (const QSizeF &room : rooms) {
        DeckCellRequest request{.inner = room, .rows = 3, .columns = 3, .spacing = 10, .aspectRatio = 1.0};
        EXPECT_FALSE(deckCellGeometry(request)) << room.width() << "x" << room.height();
    }
    DeckCellRequest zeroAspect{.inner = {300, 300}, .rows = 1, .columns = 1, .spacing = 0, .aspectRatio = 0};
    EXPECT_TRUE(deckCellGeometry(zeroAspect)) << "an infinite cell height is capped by the row";
}

} // namespace
} // namespace bruneld
