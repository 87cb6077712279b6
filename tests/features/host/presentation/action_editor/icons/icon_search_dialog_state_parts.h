#pragma once

// The tests' way into parts of icon_search_dialog_state.h that no owner of it calls.

#include "features/host/presentation/action_editor/icons/icon_search_dialog_state.h"

namespace bruneld {
struct IconSearchDialogStateParts
{
    static bool isClosed(const IconSearchDialogState &of) { return of.isClosed(); }
};
} // namespace bruneld
