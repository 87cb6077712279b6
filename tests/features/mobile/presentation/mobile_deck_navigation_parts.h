#pragma once

// The tests' way into parts of mobile_deck_navigation.h that no owner of it calls.

#include "features/mobile/presentation/mobile_deck_navigation.h"

namespace bruneld {
struct MobileDeckNavigationParts
{
    static constexpr int barHeight = MobileDeckNavigation::barHeight;
    static constexpr int marginSide = MobileDeckNavigation::marginSide;
};
} // namespace bruneld
