#pragma once

// The tests' way into parts of desktop_ticker_marquee.h that no owner of it calls.

#include "features/host/presentation/live_tiles/desktop_ticker_marquee.h"

namespace bruneld {
struct DesktopTickerMarqueeParts
{
    static int copies(const DesktopTickerMarquee &of) { return of.copies(); }
    static std::chrono::milliseconds cycle(const DesktopTickerMarquee &of) { return of.cycle(); }
    static double segmentWidth(const DesktopTickerMarquee &of) { return of.segmentWidth(); }
    static double shift(const DesktopTickerMarquee &of) { return of.shift(); }
};
} // namespace bruneld
