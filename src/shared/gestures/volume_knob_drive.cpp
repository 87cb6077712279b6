/*
 * Turns drag distance into volume steps and a turning angle, and reads the tile's two payload
 * settings with their defaults.
 */
#include "shared/gestures/volume_knob_drive.h"

#include "domain/json_values.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

int volumeKnobStepSize(const Json &payload)
{
    const std::optional<std::string> text = readText(payload, "stepSize", Trim::no);
    const std::optional<std::int64_t> value = text ? parseDecimalInteger(*text) : std::nullopt;
    // Clamped while still 64-bit, so narrowing to int cannot overflow: "500" gives 10 and "-3"
    // gives 1.
    return value ? int(std::clamp<std::int64_t>(*value, 1, 10)) : 2;
}

std::string volumeKnobTapValue(const Json &payload)
{
    return readText(payload, "tapValue", Trim::no, "mute");
}

std::optional<std::string_view> VolumeKnobDrive::drag(double dx, double dy)
{
    const double d = dx - dy;
    // Checked before either sum changes, since one NaN or infinity would stay in both from then
    // on.
    if (!std::isfinite(d))
        return std::nullopt;
    m_rotation += 0.0125 * d;
    m_dragAccumulator += d;
    if (std::abs(m_dragAccumulator) < stepPixels)
        return std::nullopt;
    const std::string_view direction = m_dragAccumulator > 0 ? "up" : "down";
    m_dragAccumulator = 0;
    return direction;
}

} // namespace bruneld
