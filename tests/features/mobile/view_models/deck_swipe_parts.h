#pragma once

// The tests' way into parts of deck_swipe.h that no owner of it calls.

#include "features/mobile/view_models/deck_swipe.h"

namespace bruneld {
struct DeckSwipeTrackerParts
{
    static bool blocked(const DeckSwipeTracker &of) { return of.blocked(); }
    static bool suppressed(const DeckSwipeTracker &of) { return of.suppressed(); }
};
} // namespace bruneld
