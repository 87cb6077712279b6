#pragma once

// The tests' way into parts of wheel_card.h that no owner of it calls.

#include "features/mobile/presentation/deck/wheel_card.h"

namespace bruneld {
struct KeyLogicWheelCardParts
{
    static double accumulatedDegrees(const KeyLogicWheelCard &of) { return of.accumulatedDegrees(); }
    static bool isDragging(const KeyLogicWheelCard &of) { return of.isDragging(); }
    static int pictureRenders(const KeyLogicWheelCard &of) { return of.pictureRenders(); }
    static TileFace face(const KeyLogicWheelCard &of) { return of.face(); }
};
} // namespace bruneld
