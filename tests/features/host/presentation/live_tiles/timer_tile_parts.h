#pragma once

// The tests' way into parts of timer_tile.h that no owner of it calls.

#include "features/host/presentation/live_tiles/timer_tile.h"

namespace bruneld {
struct TimerTileParts
{
    static double shownProgress(const TimerTile &of) { return of.shownProgress(); }
    static QRectF ringRect(const TimerTile &of) { return of.ringRect(); }
    static QSizeF naturalSize(const TimerTile &of) { return of.naturalSize(); }
    static const DesktopTimerView &view(const TimerTile &of) { return of.view(); }
    static QString statusText(const TimerTile &of) { return of.statusText(); }
    static QColor colour(const TimerTile &of) { return of.colour(); }
};
} // namespace bruneld
