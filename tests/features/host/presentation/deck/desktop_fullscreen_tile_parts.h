#pragma once

// The tests' way into parts of desktop_fullscreen_tile.h that no owner of it calls.

#include "features/host/presentation/deck/desktop_fullscreen_tile.h"

namespace bruneld {
struct DesktopDeckTileParts
{
    static bool isFinishedTimer(const DesktopDeckTile &of) { return of.isFinishedTimer(); }
};
} // namespace bruneld
