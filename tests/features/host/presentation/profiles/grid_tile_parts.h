#pragma once

// The tests' way into parts of grid_tile.h that no owner of it calls.

#include "features/host/presentation/profiles/grid_tile.h"

namespace bruneld {
struct GridTileParts
{
    static double barWidth(const GridTile &of) { return of.barWidth(); }
    static double contentScale(const GridTile &of) { return of.contentScale(); }
    static bool isAnimating(const GridTile &of) { return of.isAnimating(); }
    static QStringList labelLines(const GridTile &of) { return of.labelLines(); }
    static void paintUncached(GridTile &of, QPainter &painter) { return of.paintUncached(painter); }
    static const TileSizeClass &sizeClass(const GridTile &of) { return of.sizeClass(); }
    static QStringList subtitleLines(const GridTile &of) { return of.subtitleLines(); }
};
} // namespace bruneld
