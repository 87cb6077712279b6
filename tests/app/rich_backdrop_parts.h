#pragma once

// The tests' way into parts of rich_backdrop.h that no owner of it calls.

#include "app/rich_backdrop.h"

namespace bruneld {
struct RichBackdropParts
{
    static double progress(const RichBackdrop &of) { return of.progress(); }
    static void freezeAt(RichBackdrop &of, double linear) { return of.freezeAt(linear); }
    static bool isAnimating(const RichBackdrop &of) { return of.isAnimating(); }
    static std::uint64_t paintedFrames(const RichBackdrop &of) { return of.paintedFrames(); }
    static std::uint64_t wholeFrames(const RichBackdrop &of) { return of.wholeFrames(); }
    static QRegion uncoveredRegion(const RichBackdrop &of) { return of.uncoveredRegion(); }
    static constexpr auto frameInterval = RichBackdrop::frameInterval;
};
} // namespace bruneld
