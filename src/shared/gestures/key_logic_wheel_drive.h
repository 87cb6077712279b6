#pragma once

// What the key-logic wheel tiles (phone and host) do with a turning finger, without the widget:
// the angle turned is added up and spent in steps of the threshold.

#include <QPointF>
#include <QSizeF>

#include <string_view>
#include <vector>

namespace bruneld {

// The angle of a point about the centre of an area of that size, in radians, growing clockwise
// on the screen (y points down).
double keyLogicWheelAngle(QPointF point, QSizeF size);

// An angle change brought into -pi..pi, so a finger crossing the left of the centre (where the
// angle jumps from +pi to -pi) counts only the small turn it made.
double normalizeAngleDelta(double delta);

class KeyLogicWheelDrive
{
public:
    // Pan start: the angle the first update is measured from.
    void begin(double angle);

    // Pan update: the steps to send, in order, "clockwise" or "counterClockwise" for each whole
    // threshold (degrees) turned; the rest carries into the next update. Steps without a target
    // are the caller's to drop: they are spent all the same. An update without a begun pan
    // only records the angle.
    std::vector<std::string_view> turnTo(double angle, double thresholdDegrees);

    // Pan end or cancel: the part-turn not yet spent is forgotten.
    void end();

    bool dragging() const { return m_hasLastAngle; }
    double rotation() const { return m_rotation; } // radians, the sum of every turn, unbounded
    double accumulatedDegrees() const { return m_accumulatedDegrees; }

private:
    double m_rotation = 0;
    double m_accumulatedDegrees = 0;
    double m_lastAngle = 0;
    bool m_hasLastAngle = false;
};

} // namespace bruneld
