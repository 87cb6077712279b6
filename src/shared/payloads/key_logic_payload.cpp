/*
 * Reads the options of a key-logic payload and resolves a gesture trigger to an action id. One
 * table, triggerKeys, serves both the id lookup and the check for known triggers, so a new row
 * takes effect in both. The fractional options share one reader that applies default and bounds.
 * Nothing here keeps state or changes the payload.
 */
#include "shared/payloads/key_logic_payload.h"

#include "domain/json_values.h"

#include <algorithm>
#include <array>

namespace bruneld {

namespace {

struct TriggerKeys
{
    std::string_view trigger;
    std::string_view key;
    // Filled from the front: an empty entry ends the search, so a single fallback belongs in the
    // first place.
    std::array<std::string_view, 2> fallbacks{};
};

// Trigger names must be unique, as the lookup stops at the first matching row. The order of the
// fallbacks is their priority: a diagonal tries up or down before left or right.
constexpr TriggerKeys triggerKeys[] = {
    {"tap", "tapActionId"},
    {"clockwise", "clockwiseActionId"},
    {"counterClockwise", "counterClockwiseActionId"},
    {"up", "upActionId"},
    {"right", "rightActionId"},
    {"down", "downActionId"},
    {"left", "leftActionId"},
    {"upRight", "upRightActionId", {"upActionId", "rightActionId"}},
    {"downRight", "downRightActionId", {"downActionId", "rightActionId"}},
    {"downLeft", "downLeftActionId", {"downActionId", "leftActionId"}},
    {"upLeft", "upLeftActionId", {"upActionId", "leftActionId"}},
    {"scrollUp", "scrollUpActionId"},
    {"scrollDown", "scrollDownActionId"},
    {"back", "backActionId"},
    {"forward", "forwardActionId"},
    {"pinchIn", "pinchInActionId"},
    {"pinchOut", "pinchOutActionId"},
    {"forcePress", "forcePressActionId"},
    {"missionControl", "missionControlActionId"},
    {"appSwitch", "appSwitchActionId"},
    {"secondaryClick", "secondaryClickActionId"},
    {"smartZoom", "smartZoomActionId"},
    {"notificationCenter", "notificationCenterActionId"},
    {"threeFingerTap", "threeFingerTapActionId"},
    {"desktopLeft", "desktopLeftActionId"},
    {"desktopRight", "desktopRightActionId"},
    {"rotateClockwise", "rotateClockwiseActionId"},
    {"rotateCounterClockwise", "rotateCounterClockwiseActionId"},
    {"showDesktop", "showDesktopActionId"},
    {"launchpad", "launchpadActionId"},
    {"appExpose", "appExposeActionId"},
    {"fullScreenLeft", "fullScreenLeftActionId", {"desktopLeftActionId"}},
    {"fullScreenRight", "fullScreenRightActionId", {"desktopRightActionId"}},
};

// An id key holding JSON null names no action: reading it as the text "null" would hide
// the fallback keys of the diagonal triggers.
std::string actionIdAt(const Json &payload, std::string_view key)
{
    return readText(payload, key, Trim::yes, "");
}

// The fallback is returned without clamping, so callers pass one that lies within low..high. For
// the dead zone, 0.9 gives 0.6 and unreadable text gives 0.26.
double readRealOption(const Json &payload, std::string_view key, double fallback, double low, double high)
{
    const auto value = readLenientNumber(findKey(payload, key));
    return value ? std::clamp(*value, low, high) : fallback;
}

} // namespace

std::string keyLogicControlSurface(const Json &payload)
{
    // The comparison is case-sensitive: "Wheel" gives "button".
    const std::string surface = readText(payload, "controlSurface", Trim::yes, "");
    if (surface == "wheel" || surface == "stick3d" || surface == "trackpad")
        return surface;
    return "button";
}

// For "upRight" with no "upRightActionId", a blank "upActionId" and "rightActionId" set to "b",
// the first two reads give "" and the third gives "b". A known trigger without any id and an
// unknown trigger both return "", so isKeyLogicTrigger is needed to tell them apart.
std::string keyLogicActionIdForTrigger(const Json &payload, std::string_view trigger)
{
    for (const TriggerKeys &row : triggerKeys) {
        if (row.trigger != trigger)
            continue;
        // The first non-empty id of the trigger's own key and then its fallbacks.
        std::string id = actionIdAt(payload, row.key);
        // Fallback keys are read straight from the payload, not through their own rows, so the
        // search goes one level deep and cannot loop.
        for (std::string_view fallback : row.fallbacks) {
            if (!id.empty() || fallback.empty())
                break;
            id = actionIdAt(payload, fallback);
        }
        return id;
    }
    return {};
}

// True says only that the table has the name; the payload may still assign no action to it.
bool isKeyLogicTrigger(std::string_view trigger)
{
    return std::any_of(std::begin(triggerKeys), std::end(triggerKeys),
                       [&](const TriggerKeys &row) { return row.trigger == trigger; });
}

double keyLogicTrackpadGestureThreshold(const Json &payload)
{
    return readRealOption(payload, "gestureThreshold", 34, 14, 96);
}

double keyLogicTrackpadClickPressure(const Json &payload)
{
    return readRealOption(payload, "clickPressure", 0.66, 0.25, 0.95);
}

bool keyLogicTrackpadTapToClick(const Json &payload)
{
    const Json *value = findKey(payload, "tapToClick");
    // A missing key, the text "false" and the number 0 all leave tapping on.
    return !(value && value->is_boolean() && !value->get<bool>());
}

int keyLogicStickRepeatMs(const Json &payload)
{
    const auto value = readLenientInteger(findKey(payload, "repeatMs"));
    // Clamped while still 64 bits wide, so a huge number becomes 1000 instead of being cut to some
    // other int; 10 becomes 40.
    return value ? int(std::clamp<std::int64_t>(*value, 40, 1000)) : 160;
}

double keyLogicStickDeadZone(const Json &payload)
{
    return readRealOption(payload, "deadZone", 0.26, 0.08, 0.6);
}

double keyLogicWheelStepThreshold(const Json &payload)
{
    return readRealOption(payload, "stepThreshold", 18, 6, 96);
}

} // namespace bruneld
