#pragma once

#include "shared/gestures/magic_trackpad_state_machine.h"

namespace bruneld {

// The tests' way to whether the recogniser holds the host's button down.
struct MagicTrackpadStateMachineParts
{
    static bool buttonDown(const MagicTrackpadStateMachine &pad) { return pad.buttonDown(); }
};

} // namespace bruneld
