/*
 * Rewrites an action's payload for a new control surface on a copy: the surface name is set, keys
 * that belong to the other surfaces are erased, missing defaults are filled in, and the span is
 * raised last. The action passed in stays unchanged and the result is a copy with the new payload.
 */
#include "features/host/view_models/key_logic_surface.h"

#include "domain/json_values.h"

#include <algorithm>

namespace bruneld {

namespace {

// A value already there wins, so choosing the same surface again keeps the user's tuned numbers.
void putIfAbsent(Json &payload, std::string_view key, Json value)
{
    if (!payload.contains(key))
        payload[std::string(key)] = std::move(value);
}

} // namespace

void raiseSurfaceSpan(Json &payload, const ActionDefinition &action)
{
    // The current spans are read from the action, not from the payload being edited: 1 row by 3
    // columns becomes 2 by 3.
    payload["rowSpan"] = std::max(action.rowSpan(), 2);
    payload["columnSpan"] = std::max(action.columnSpan(), 2);
}

ActionDefinition updateSurface(const ActionDefinition &action, std::string_view surface)
{
    // Keyed writes need an object, so a payload of another type starts over as an empty one.
    Json payload = action.payload.is_object() ? action.payload : Json::object();
    payload["controlSurface"] = std::string(surface);
    if (surface != "wheel") {
        for (const char *key : {"clockwiseActionId", "counterClockwiseActionId", "stepThreshold"})
            payload.erase(key);
    }
    if (surface != "stick3d") {
        for (std::string_view key : keyLogicStickDirectionKeys)
            payload.erase(std::string(key));
        payload.erase("deadZone");
        payload.erase("repeatMs");
    }
    if (surface != "trackpad") {
        for (std::string_view key : keyLogicTrackpadRouteKeys)
            payload.erase(std::string(key));
        for (const char *key : {"tapToClick", "clickPressure", "gestureThreshold"})
            payload.erase(key);
        // Another use case (a preset of this tile's earlier surface) is the user's to keep.
        if (readText(payload, "useCase", Trim::no) == std::string(magicTrackpadUseCase))
            payload.erase("useCase");
    }
    // Runs after the erasures: a wheel turned into a button and back has lost its own
    // stepThreshold and gets 18 again.
    if (surface == "wheel") {
        putIfAbsent(payload, "stepThreshold", 18);
    } else if (surface == "stick3d") {
        putIfAbsent(payload, "deadZone", 0.26);
        putIfAbsent(payload, "repeatMs", 160);
    } else if (surface == "trackpad") {
        putIfAbsent(payload, "tapToClick", true);
        putIfAbsent(payload, "clickPressure", 0.66);
        putIfAbsent(payload, "gestureThreshold", 34);
        putIfAbsent(payload, "useCase", std::string(magicTrackpadUseCase));
    }
    // A button leaves the span alone, so a tile turned back from a wheel keeps its larger size.
    if (surface == "wheel" || surface == "stick3d" || surface == "trackpad")
        raiseSurfaceSpan(payload, action);
    return action.copyWith({.payload = std::move(payload)});
}

} // namespace bruneld
