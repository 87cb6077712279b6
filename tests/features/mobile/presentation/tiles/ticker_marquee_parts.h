#pragma once

// The tests' way into parts of ticker_marquee.h that no owner of it calls.

#include "features/mobile/presentation/tiles/ticker_marquee.h"

namespace bruneld {
struct TickerMarqueeParts
{
    static bool isScrolling(const TickerMarquee &of) { return of.isScrolling(); }
    static double segmentWidth(const TickerMarquee &of) { return of.segmentWidth(); }
    static double shiftAt(const TickerMarquee &of, double value) { return of.shiftAt(value); }
    static std::optional<QString> linkAt(const TickerMarquee &of, QPointF point) { return of.linkAt(point); }
    static int loopMs(const TickerMarquee &of) { return of.loopMs(); }
};
} // namespace bruneld
