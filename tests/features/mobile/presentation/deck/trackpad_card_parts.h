#pragma once

// The tests' way into parts of trackpad_card.h that no owner of it calls.

#include "features/mobile/presentation/deck/trackpad_card.h"

namespace bruneld {
struct KeyLogicTrackpadCardParts
{
    static int pictureRenders(const KeyLogicTrackpadCard &of) { return of.pictureRenders(); }
    static const MagicTrackpadStateMachine &recogniser(const KeyLogicTrackpadCard &of) { return of.recogniser(); }
};
} // namespace bruneld
