#pragma once

// The tests' way into parts of ticker_tile.h that no owner of it calls.

#include "features/host/presentation/live_tiles/ticker_tile.h"

namespace bruneld {
struct TickerTileParts
{
    static bool isScrolling(const TickerTile &of) { return of.isScrolling(); }
    static const DesktopTickerMarquee &marquee(const TickerTile &of) { return of.marquee(); }
    static QRectF panelRect(const TickerTile &of) { return of.panelRect(); }
};
} // namespace bruneld
