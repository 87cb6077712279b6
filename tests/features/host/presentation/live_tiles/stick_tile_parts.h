#pragma once

// The tests' way into parts of stick_tile.h that no owner of it calls.

#include "features/host/presentation/live_tiles/stick_tile.h"

namespace bruneld {
struct StickTileParts
{
    static std::optional<std::string_view> activeTrigger(const StickTile &of) { return of.activeTrigger(); }
    static bool isRepeating(const StickTile &of) { return of.isRepeating(); }
    static QPointF knobOffset(const StickTile &of) { return of.knobOffset(); }
    static QString caption(const StickTile &of) { return of.caption(); }
};
} // namespace bruneld
