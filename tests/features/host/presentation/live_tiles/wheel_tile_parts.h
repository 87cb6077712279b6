#pragma once

// The tests' way into parts of wheel_tile.h that no owner of it calls.

#include "features/host/presentation/live_tiles/wheel_tile.h"

namespace bruneld {
struct WheelTileParts
{
    static double accumulatedDegrees(const WheelTile &of) { return of.accumulatedDegrees(); }
    static double rotation(const WheelTile &of) { return of.rotation(); }
};
} // namespace bruneld
