#pragma once

// Whether a key-logic tile's gesture trigger has anywhere to go: the one rule the phone's and
// the host's key-logic tiles share before they send a trigger.

#include "domain/json.h"

#include <string_view>

namespace bruneld {

// The plain trackpad use case: "useCase" (as text) is "magicTrackpad" on a trackpad surface.
bool isMagicTrackpadPayload(const Json &payload);

// True when the payload names an action for the trigger (diagonals fall back to their sides),
// or for every trigger of the plain trackpad use case, whose gestures go to the host as such.
bool keyLogicHasTriggerTarget(const Json &payload, std::string_view trigger);

} // namespace bruneld
