#pragma once

// The tests' way into parts of desktop_fullscreen_view.h that no owner of it calls.

#include "features/host/presentation/deck/desktop_fullscreen_view.h"

namespace bruneld {
struct DesktopFullscreenViewParts
{
    static int pageIndex(const DesktopFullscreenView &of) { return of.pageIndex(); }
};
} // namespace bruneld
