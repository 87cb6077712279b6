#pragma once

// The tests' way into parts of trackpad_card.h that no owner of it calls.

#include "features/mobile/presentation/deck/trackpad_card.h"

namespace bruneld {
struct KeyLogicTrackpadCardParts
{
    static int pictureRenders(const KeyLogicTrackpadCard &of) { return of.pictureRenders(); }
    static const ActionButtonPreview &preview(const KeyLogicTrackpadCard &of) { return of.preview(); }
    static QString status(const KeyLogicTrackpadCard &of) { return of.status(); }
    static const MagicTrackpadStateMachine &recogniser(const KeyLogicTrackpadCard &of) { return of.recogniser(); }
    static TileFace face(const KeyLogicTrackpadCard &of) { return of.face(); }
};
} // namespace bruneld
