#pragma once

// The tests' way into parts of tile_drag_controller.h that no owner of it calls.

#include "features/host/presentation/profiles/tile_drag_controller.h"

namespace bruneld {
struct TileDragControllerParts
{
    static QWidget *card(const TileDragController &of) { return of.card(); }
};
} // namespace bruneld
