#pragma once

// The tests' way into parts of desktop_fullscreen_grid.h that no owner of it calls.

#include "features/host/presentation/deck/desktop_fullscreen_grid.h"

namespace bruneld {
struct DesktopFullscreenGridParts
{
    static const DeckGridGeometry &geometry(const DesktopFullscreenGrid &of) { return of.geometry(); }
    static std::vector<DesktopDeckTile *> tiles(const DesktopFullscreenGrid &of) { return of.tiles(); }
    static DesktopDeckTile *tileAtCell(const DesktopFullscreenGrid &of, int cell) { return of.tileAtCell(cell); }
};
} // namespace bruneld
