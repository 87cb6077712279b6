#pragma once

// The tests' way into parts of desktop_fullscreen_tile.h that no owner of it calls.

#include "features/host/presentation/deck/desktop_fullscreen_tile.h"

namespace bruneld {
struct DesktopDeckTileParts
{
    static bool isFinishedTimer(const DesktopDeckTile &of) { return of.isFinishedTimer(); }
    static const ActionDefinition &action(const DesktopDeckTile &of) { return of.action(); }
    static bool isEmpty(const DesktopDeckTile &of) { return of.isEmpty(); }
    static QColor accent(const DesktopDeckTile &of) { return of.accent(); }
    static DeckTileSizeClass sizeClass(const DesktopDeckTile &of) { return of.sizeClass(); }
};
} // namespace bruneld
