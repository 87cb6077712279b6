#include "shared/gestures/key_logic_wheel_drive.h"

#include <cmath>
#include <numbers>

namespace bruneld {

double keyLogicWheelAngle(QPointF point, QSizeF size)
{
    return std::atan2(point.y() - size.height() / 2, point.x() - size.width() / 2);
}

double normalizeAngleDelta(double delta)
{
    if (!std::isfinite(delta))
        return 0;
    while (delta > std::numbers::pi)
        delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi)
        delta += 2 * std::numbers::pi;
    return delta;
}

void KeyLogicWheelDrive::begin(double angle)
{
    m_lastAngle = angle;
    m_hasLastAngle = std::isfinite(angle);
}

std::vector<std::string_view> KeyLogicWheelDrive::turnTo(double angle, double thresholdDegrees)
{
    if (!std::isfinite(angle))
        return {};
    const bool measured = m_hasLastAngle;
    const double previous = m_lastAngle;
    m_lastAngle = angle;
    m_hasLastAngle = true;
    if (!measured)
        return {};

    const double delta = normalizeAngleDelta(angle - previous);
    m_rotation += delta;
    double total = m_accumulatedDegrees + delta * 180 / std::numbers::pi;
    std::vector<std::string_view> steps;
    // A threshold of 0 (or none) would never let the loop end; the payload reader gives 6 or more.
    if (thresholdDegrees > 0 && std::isfinite(thresholdDegrees)) {
        // A turn of whole thresholds, summed from many small deltas, may fall short of them by a
        // rounding error: it still counts them all.
        const double reached = thresholdDegrees * (1 - 1e-9);
        while (std::abs(total) >= reached) {
            if (total > 0) {
                total -= thresholdDegrees;
                steps.push_back("clockwise");
            } else {
                total += thresholdDegrees;
                steps.push_back("counterClockwise");
            }
        }
    }
    m_accumulatedDegrees = total;
    return steps;
}

void KeyLogicWheelDrive::end()
{
    m_hasLastAngle = false;
    m_accumulatedDegrees = 0;
}

} // namespace bruneld
