#pragma once

// The tests' way into parts of lcd_ticker_card.h that no owner of it calls.

#include "features/mobile/presentation/deck/lcd_ticker_card.h"

namespace bruneld {
struct LcdTickerCardParts
{
    static bool hasRefreshTimer(const LcdTickerCard &of) { return of.hasRefreshTimer(); }
    static QString shownText(const LcdTickerCard &of) { return of.shownText(); }
    static TickerFaceLayout faceLayout(const LcdTickerCard &of) { return of.faceLayout(); }
};
} // namespace bruneld
