#pragma once

// What the full-window deck shows for the host's active profile: the page, the cell sizes for
// the space the grid gets, and the tiles of the cells in view (placeholders under the free
// cells, then the laid-out actions) with their places. Pure; the deck widget only draws it.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "domain/spanned_grid.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string>
#include <vector>

namespace bruneld {

inline constexpr double deckGridGap = 12;

struct DeckGridGeometry
{
    double cellWidth = 68;  // 68..300
    double cellHeight = 60; // 60..260
    QRectF grid;            // within the area: centred, may reach past its edges (cut off there)

    QRectF cellRect(int row, int column, int rowSpan = 1, int columnSpan = 1) const;
};

DeckGridGeometry deckGridGeometry(QSizeF area, int rows, int columns);

// The look of a tile of that full size.
struct DeckTileSizeClass
{
    bool compact = false;
    bool tight = false; // tight tiles are compact too
    int innerMargin = 14;
    int iconSize = 30;
    int labelFontSize = 13;
    double labelLineHeight = 1.1;
    int labelMaxLines = 2;
    int iconToLabel = 6;
    int subtitleFontSize = 10;

    bool operator==(const DeckTileSizeClass &) const = default;
};

// From 200 x 170 a tile reads from across the desk: larger icon and texts.
DeckTileSizeClass deckTileSizeClass(double width, double height);

// Subtitles show from 108 x 96 on non-empty tiles.
bool deckTileShowsSubtitle(const ActionDefinition &action, double width, double height);

// The rows and columns of a page a view holds tiles for, each from first to last; all by default.
struct DeckCellRange
{
    int firstRow = 0;
    int lastRow = maxSpannedGridSide - 1;
    int firstColumn = 0;
    int lastColumn = maxSpannedGridSide - 1;

    bool operator==(const DeckCellRange &) const = default;
    // Whether a tile of that place and span covers a cell of the range.
    bool reaches(int row, int column, int rowSpan, int columnSpan) const;
    bool holds(const DeckCellRange &other) const;
};

// The cells of the grid whose tile, or `reach` px around it, falls within an area of that size,
// with one more row and column on each side.
DeckCellRange deckCellsInView(const DeckGridGeometry &geometry, QSizeF area, int rows, int columns, double reach);

struct DeckTileEntry
{
    ActionDefinition action;
    int cell = 0; // anchor cell within the page
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    bool placeholder = false;

    bool operator==(const DeckTileEntry &) const = default;
};

struct DesktopDeckView
{
    bool hasProfile = false;
    std::string profileId;
    std::string name;
    int rows = 1;
    int columns = 1;
    int pageCount = 1;
    int shownPage = 0;   // the page index clamped to the pages there are
    DeckCellRange cells; // what `tiles` holds of the page
    // Of the cells in range: placeholders first, then the layout's tiles that reach into it in
    // slot order.
    std::vector<DeckTileEntry> tiles;
};

// A page of the bound's size lays out all its cells but makes entries only for the range: a
// window shows a few hundred of them.
DesktopDeckView desktopDeckView(const std::optional<Profile> &profile, int pageIndex, const DeckCellRange &cells = {});

// The page a swipe ends on: faster than 300 px/s to the left shows the next page, to the right
// the previous one; slower, or at the end of the pages, the same page.
int deckPageAfterSwipe(int shownPage, int pageCount, double velocityX);

} // namespace bruneld
