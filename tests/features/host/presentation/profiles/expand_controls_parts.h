#pragma once

// The tests' way into parts of expand_controls.h that no owner of it calls.

#include "features/host/presentation/profiles/expand_controls.h"

namespace bruneld {
struct ExpandControlsParts
{
    static QToolButton *expandRight(const ExpandControls &of) { return of.expandRight(); }
    static QToolButton *shrinkWidth(const ExpandControls &of) { return of.shrinkWidth(); }
    static QToolButton *expandDown(const ExpandControls &of) { return of.expandDown(); }
};
} // namespace bruneld
