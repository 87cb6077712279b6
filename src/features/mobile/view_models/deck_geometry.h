#pragma once

// Where the phone deck's cells go: the Controller tab's spacing and cell shape from its room, and
// the pixel rectangle of each packed tile inside the deck panel. Pure functions.

#include "state/settings/ui_settings_enums.h"

#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

namespace bruneld {

struct ControllerFrame
{
    int rows = 1;
    int columns = 1;
    bool wide = false;
    bool landscape = false;   // wider than high
    double aspectRatio = 0.9; // cell width / cell height
    double spacing = 12;
};

inline constexpr double wideControllerWidth = 700;

// The grid as a deck shows it: rows and columns clamped to 1..128, swapped in a landscape room
// when there are more rows than columns (a grid made for a phone held upright gets rows of a
// finger's height when it is turned).
struct ShownGrid
{
    int rows = 1;
    int columns = 1;
};
ShownGrid shownGrid(std::int64_t gridRows, std::int64_t gridColumns, bool landscape);

// The grid as shown (shownGrid); wide from 700 px; landscape cells 1.02, wide portrait 0.96, narrow 0.9; spacing 18
// (wide) or 12 times the spacing scale.
ControllerFrame controllerFrame(QSizeF room, std::int64_t gridRows, std::int64_t gridColumns, double spacingScale);

struct DeckCellGeometry
{
    double cellWidth = 0;
    double cellHeight = 0;
    double spacing = 0;
    double topOffset = 0;
};

struct DeckCellRequest
{
    QSizeF inner; // the panel's inside
    int rows = 1;
    int columns = 1;
    double spacing = 0;
    double aspectRatio = 1;
    double heightScale = 1;
    MobileControllerGridAlignment alignment = MobileControllerGridAlignment::top;
    bool fillAvailableSpace = false;
};

// Nothing when the room yields no positive, finite cell: the deck then draws nothing.
std::optional<DeckCellGeometry> deckCellGeometry(const DeckCellRequest &request);

QRectF deckTileRect(const DeckCellGeometry &geometry, int row, int column, int rowSpan, int columnSpan);

} // namespace bruneld
