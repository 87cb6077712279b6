#pragma once

// Readers of a keyLogic action's payload: which gesture surface the tile shows, the options of
// that surface, and which action a gesture trigger runs. Host engine, host previews and phone
// tiles all read these options through here so they agree on keys, defaults and bounds.

#include "domain/json.h"

#include <string>
#include <string_view>

namespace bruneld {

// "button", "wheel", "stick3d" or "trackpad"; anything unknown (or missing) is "button".
std::string keyLogicControlSurface(const Json &payload);

// Target action id of a trigger ("tap", "upRight", "pinchIn", ...), trimmed; diagonal and
// full-screen triggers fall back to their neighbouring directions. "" when there is none.
std::string keyLogicActionIdForTrigger(const Json &payload, std::string_view trigger);
// A trigger a key-logic surface sends ("tap", "clockwise", "upLeft", ...).
bool isKeyLogicTrigger(std::string_view trigger);

// Surface options: numbers or numeric text, clamped to their bounds; unreadable values give
// the default.
double keyLogicTrackpadGestureThreshold(const Json &payload); // "gestureThreshold", 34, 14..96
double keyLogicTrackpadClickPressure(const Json &payload);    // "clickPressure", 0.66, 0.25..0.95
bool keyLogicTrackpadTapToClick(const Json &payload);         // "tapToClick": off only for false
int keyLogicStickRepeatMs(const Json &payload);               // "repeatMs", 160, 40..1000
double keyLogicStickDeadZone(const Json &payload);            // "deadZone", 0.26, 0.08..0.6
double keyLogicWheelStepThreshold(const Json &payload);       // "stepThreshold", 18, 6..96

} // namespace bruneld
