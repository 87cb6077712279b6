#include "shared/gestures/key_logic_geometry.h"

#include <array>
#include <cmath>
#include <numbers>

namespace bruneld {

namespace {

constexpr double pi = std::numbers::pi;

struct Direction
{
    std::string_view trigger;
    double angle;
};

// In sector order: sector k is centred on k * pi/4 counter-clockwise from the right.
constexpr std::array<Direction, 8> directions = {{
    {"right", 0},
    {"upRight", pi / 4},
    {"up", pi / 2},
    {"upLeft", 3 * pi / 4},
    {"left", pi},
    {"downLeft", -3 * pi / 4},
    {"down", -pi / 2},
    {"downRight", -pi / 4},
}};

} // namespace

std::optional<std::string_view> desktopKeyLogicStickTriggerForOffset(QPointF offset, double radius, double deadZone)
{
    if (!(radius > 0) || !std::isfinite(radius))
        return std::nullopt;
    const double distance = std::hypot(offset.x(), offset.y()) / radius;
    if (!std::isfinite(distance) || distance < deadZone)
        return std::nullopt;
    const double angle = std::atan2(-offset.y(), offset.x());
    // atan2 lies in [-pi, pi], so the sector number lies in [-4, 4] before wrapping.
    const int sector = int(std::floor((angle + pi / 8) / (pi / 4)));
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
