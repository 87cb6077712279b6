#pragma once

// What the volume knob tile does with a drag, without the widget: every 14 px of drag (right or
// up counting positive) is one volume step, and the tap value and step size of its payload.

#include "domain/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

// "stepSize" as text, parsed as a whole number and clamped to 1..10; 2 when it is missing or no
// whole number.
int volumeKnobStepSize(const Json &payload);

// "tapValue" as text, untrimmed; "mute" when it is missing.
std::string volumeKnobTapValue(const Json &payload);

class VolumeKnobDrive
{
public:
    static constexpr double stepPixels = 14;

    // A pan update with the movement since the last one: "up" or "down" when the unspent drag
    // reached a step (at most one per update; the excess is dropped), else nothing. The unspent
    // drag is kept across drags.
    std::optional<std::string_view> drag(double dx, double dy);

    double rotation() const { return m_rotation; } // radians, clockwise positive, unbounded
    double dragAccumulator() const { return m_dragAccumulator; }

private:
    double m_rotation = 0;
    double m_dragAccumulator = 0;
};

} // namespace bruneld
