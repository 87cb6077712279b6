#pragma once

// The tests' way into parts of desktop_fullscreen_view.h that no owner of it calls.

#include "features/host/presentation/deck/desktop_fullscreen_view.h"

namespace bruneld {
struct DesktopFullscreenViewParts
{
    static int pageIndex(const DesktopFullscreenView &of) { return of.pageIndex(); }
    static const DesktopDeckView &view(const DesktopFullscreenView &of) { return of.view(); }
    static void executeAction(DesktopFullscreenView &of, const ActionDefinition &action) { of.executeAction(action); }
};
} // namespace bruneld
