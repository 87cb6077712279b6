#pragma once

// The tests' way into parts of key_capture_state.h that no owner of it calls.

#include "features/host/presentation/action_editor/key_capture/key_capture_state.h"

namespace bruneld {
struct KeyCombinationCaptureParts
{
    static const std::vector<KeyCombinationCapture::HeldKey> &held(const KeyCombinationCapture &of)
    {
        return of.held();
    }
};
} // namespace bruneld
