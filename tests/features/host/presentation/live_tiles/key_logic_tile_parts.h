#pragma once

// The tests' way into parts of key_logic_tile.h that no owner of it calls.

#include "features/host/presentation/live_tiles/key_logic_tile.h"

namespace bruneld {
struct KeyLogicTileParts
{
    static bool isHolding(const KeyLogicTile &of) { return of.isHolding(); }
};
} // namespace bruneld
