/*
 * Maps stick offsets to eight named directions, and directions and angles back to geometry. One
 * table serves both ways: its index is the sector number and its angle the sector's centre, so its
 * order must not change. Negating y converts between downward screen coordinates and
 * counter-clockwise angles.
 */
#include "shared/gestures/key_logic_geometry.h"

#include <array>
#include <cmath>
#include <numbers>

namespace bruneld {

namespace {

struct Direction
{
    std::string_view trigger;
    double angle;
};

// In sector order: sector k is centred on k * pi/4 counter-clockwise from the right.
constexpr std::array<Direction, 8> directions = {{
    {"right", 0},
    {"upRight", std::numbers::pi / 4},
    {"up", std::numbers::pi / 2},
    {"upLeft", 3 * std::numbers::pi / 4},
    {"left", std::numbers::pi},
    {"downLeft", -3 * std::numbers::pi / 4},
    {"down", -std::numbers::pi / 2},
    {"downRight", -std::numbers::pi / 4},
}};

} // namespace

std::optional<std::string_view> desktopKeyLogicStickTriggerForOffset(QPointF offset, double radius, double deadZone)
{
    // The negated comparison also rejects a NaN radius.
    if (!(radius > 0) || !std::isfinite(radius))
        return std::nullopt;
    const double distance = std::hypot(offset.x(), offset.y()) / radius;
    if (!std::isfinite(distance) || distance < deadZone)
        return std::nullopt;
    const double angle = std::atan2(-offset.y(), offset.x());
    // atan2 lies in [-std::numbers::pi, std::numbers::pi], so the sector number lies in [-4, 4] before wrapping.
    const int sector = int(std::floor((angle + std::numbers::pi / 8) / (std::numbers::pi / 4)));
    // A C++ remainder keeps the sign, so 8 is added before the second one: offset (0, 10) gives
    // angle -pi/2, sector -2, then index 6, "down".
    return directions[std::size_t(((sector % 8) + 8) % 8)].trigger;
}

QPointF desktopKeyLogicPolarOffset(double radius, double angle)
{
    return {radius * std::cos(angle), -radius * std::sin(angle)};
}

std::optional<double> desktopKeyLogicTriggerAngle(std::string_view trigger)
{
    for (const Direction &direction : directions) {
        if (direction.trigger == trigger)
            return direction.angle;
    }
    return std::nullopt;
}

} // namespace bruneld
