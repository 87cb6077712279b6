#pragma once

// The tests' way into parts of volume_knob_card.h that no owner of it calls.

#include "features/mobile/presentation/deck/volume_knob_card.h"

namespace bruneld {
struct VolumeKnobCardParts
{
    static double dragAccumulator(const VolumeKnobCard &of) { return of.dragAccumulator(); }
    static QString caption(const VolumeKnobCard &of) { return of.caption(); }
    static TileFace face(const VolumeKnobCard &of) { return of.face(); }
};
} // namespace bruneld
