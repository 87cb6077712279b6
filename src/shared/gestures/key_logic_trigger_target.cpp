/*
 * Answers from the payload alone whether a trigger has a target: the action lookup comes first,
 * and the trackpad test is read only when it finds nothing.
 */
#include "shared/gestures/key_logic_trigger_target.h"

#include "domain/json_values.h"
#include "shared/payloads/key_logic_payload.h"

namespace bruneld {

bool isMagicTrackpadPayload(const Json &payload)
{
    return readText(payload, "useCase", Trim::no) == "magicTrackpad" && keyLogicControlSurface(payload) == "trackpad";
}

bool keyLogicHasTriggerTarget(const Json &payload, std::string_view trigger)
{
    return !keyLogicActionIdForTrigger(payload, trigger).empty() || isMagicTrackpadPayload(payload);
}

} // namespace bruneld
