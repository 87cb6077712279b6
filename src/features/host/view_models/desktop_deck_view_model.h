#pragma once

// What the full-window deck shows for the host's active profile: the page, the cell sizes for
// the space the grid gets, and every tile (placeholders under the free cells, then the laid-out
// actions) with its place. Pure; the deck widget only draws it.

#include "domain/action_definition.h"
#include "domain/profile.h"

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
    int shownPage = 0;                // the page index clamped to the pages there are
    std::vector<DeckTileEntry> tiles; // placeholders first, then the layout's tiles in slot order
};

DesktopDeckView desktopDeckView(const std::optional<Profile> &profile, int pageIndex);

// The page a swipe ends on: faster than 300 px/s to the left shows the next page, to the right
// the previous one; slower, or at the end of the pages, the same page.
int deckPageAfterSwipe(int shownPage, int pageCount, double velocityX);

} // namespace bruneld
