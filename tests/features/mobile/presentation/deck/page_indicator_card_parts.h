#pragma once

// The tests' way into parts of page_indicator_card.h that no owner of it calls.

#include "features/mobile/presentation/deck/page_indicator_card.h"

namespace bruneld {
struct PageIndicatorCardParts
{
    static QString caption(const PageIndicatorCard &of) { return of.caption(); }
};
} // namespace bruneld
