#pragma once

// The tests' way into parts of gesture_tile.h that no owner of it calls.

#include "features/mobile/presentation/deck/gesture_tile.h"

namespace bruneld {
struct GestureTileLightsParts
{
    static bool releasePending(const GestureTileLights &of) { return of.releasePending(); }
};

struct GestureCardParts
{
    static const ActionButtonPreview &preview(const GestureCard &of) { return of.preview(); }
};
} // namespace bruneld
