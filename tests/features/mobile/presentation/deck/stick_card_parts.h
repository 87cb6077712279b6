#pragma once

// The tests' way into parts of stick_card.h that no owner of it calls.

#include "features/mobile/presentation/deck/stick_card.h"

namespace bruneld {
struct KeyLogicStickCardParts
{
    static std::optional<std::string_view> activeTrigger(const KeyLogicStickCard &of) { return of.activeTrigger(); }
    static bool isRepeating(const KeyLogicStickCard &of) { return of.isRepeating(); }
    static int pictureRenders(const KeyLogicStickCard &of) { return of.pictureRenders(); }
    static QString caption(const KeyLogicStickCard &of) { return of.caption(); }
    static TileFace face(const KeyLogicStickCard &of) { return of.face(); }
};
} // namespace bruneld
