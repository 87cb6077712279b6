#pragma once

// The tests' way into parts of key_logic_preset_block.h that no owner of it calls.

#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block.h"

namespace bruneld {
struct KeyLogicPresetBlockParts
{
    static const std::vector<KeyLogicPresetChip *> &chips(const KeyLogicPresetBlock &of) { return of.chips(); }
};
} // namespace bruneld
