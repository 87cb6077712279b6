#pragma once

// The tests' way into parts of action_reference_shortcut_chip.h that no owner of it calls.

#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip.h"

namespace bruneld {
struct ActionReferenceShortcutChipParts
{
    static const ActionDefinition &action(const ActionReferenceShortcutChip &of) { return of.action(); }
    static bool isDragging(const ActionReferenceShortcutChip &of) { return of.isDragging(); }
};
} // namespace bruneld
