/*
 * Turns a stored grid and the room on screen into pixel positions for a deck. controllerFrame
 * settles rows, columns, cell shape and spacing; deckCellGeometry fits cells of a given shape into
 * a panel; deckTileRect places one tile from that result. Nothing is kept between calls, so a
 * geometry has to be worked out again whenever the room, grid or spacing changes.
 */
#include "features/mobile/view_models/deck_geometry.h"

#include "domain/spanned_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bruneld {

ShownGrid shownGrid(std::int64_t gridRows, std::int64_t gridColumns, bool landscape)
{
    ShownGrid grid{.rows = usableGridSide(gridRows), .columns = usableGridSide(gridColumns)};
    // Only tall grids turn: 5 rows by 3 columns become 3 by 5 in landscape, while 3 by 5 stays as
    // it is.
    if (landscape && grid.rows > grid.columns)
        std::swap(grid.rows, grid.columns);
    return grid;
}

ControllerFrame controllerFrame(QSizeF room, std::int64_t gridRows, std::int64_t gridColumns, double spacingScale)
{
    ControllerFrame frame;
    frame.wide = room.width() >= wideControllerWidth;
    const bool landscape = room.width() > room.height();
    frame.landscape = landscape;
    const ShownGrid grid = shownGrid(gridRows, gridColumns, landscape);
    frame.rows = grid.rows;
    frame.columns = grid.columns;
    if (landscape)
        frame.aspectRatio = 1.02;
    else
        frame.aspectRatio = frame.wide ? 0.96 : 0.9;
    frame.spacing = (frame.wide ? 18.0 : 12.0) * spacingScale;
    return frame;
}

std::optional<DeckCellGeometry> deckCellGeometry(const DeckCellRequest &request)
{
    const int rows = usableGridSide(request.rows);
    const int columns = usableGridSide(request.columns);
    const double spacing = request.spacing;
    // There is one gap fewer than there are columns: 320 px with 3 columns and spacing 10 gives
    // (320 - 20) / 3 = 100.
    const double cellWidth = (request.inner.width() - (columns - 1) * spacing) / columns;
    const double rowHeight = (request.inner.height() - (rows - 1) * spacing) / rows;
    // The height follows from the width but is capped at the row's share, so the rows never
    // outgrow the panel: width 90 at ratio 0.9 asks for 100, and a share of 80 wins.
    const double cellHeight = request.fillAvailableSpace
                                  ? rowHeight
                                  : std::min(cellWidth / request.aspectRatio * request.heightScale, rowHeight);
    // A room smaller than its own gaps gives a negative length; NaN and infinity are refused here
    // too.
    const auto usable = [](double length) { return std::isfinite(length) && length > 0; };
    if (!usable(cellWidth) || !usable(cellHeight))
        return std::nullopt;
    // Height left over once the rows are placed. With fillAvailableSpace it is about 0, so the
    // alignment then moves nothing; max absorbs a rounding error below zero.
    const double slack = std::max(0.0, request.inner.height() - (rows * cellHeight + (rows - 1) * spacing));
    double topOffset = 0;
    switch (request.alignment) {
    case MobileControllerGridAlignment::top:
        break;
    case MobileControllerGridAlignment::center:
        topOffset = slack / 2;
        break;
    case MobileControllerGridAlignment::bottom:
        topOffset = slack;
        break;
    }
    return DeckCellGeometry{cellWidth, cellHeight, spacing, topOffset};
}

QRectF deckTileRect(const DeckCellGeometry &geometry, int row, int column, int rowSpan, int columnSpan)
{
    // A span also covers the gaps inside it: with cells 100 wide and spacing 10, two columns
    // measure 210, and column 2 starts at 220.
    return QRectF(column * (geometry.cellWidth + geometry.spacing),
                  row * (geometry.cellHeight + geometry.spacing) + geometry.topOffset,
                  columnSpan * geometry.cellWidth + (columnSpan - 1) * geometry.spacing,
                  rowSpan * geometry.cellHeight + (rowSpan - 1) * geometry.spacing);
}

} // namespace bruneld
