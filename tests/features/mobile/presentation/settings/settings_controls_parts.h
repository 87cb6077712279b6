#pragma once

// The tests' way into parts of settings_controls.h that no owner of it calls.

#include "features/mobile/presentation/settings/settings_controls.h"

namespace bruneld {
struct SegmentRowParts
{
    static QPushButton *segment(const SegmentRow &of, std::int64_t value) { return of.segment(value); }
    static std::optional<std::int64_t> current(const SegmentRow &of) { return of.current(); }
};
} // namespace bruneld
