#pragma once

// Geometry of the key-logic stick and wheel tiles, shared by the host's previews and the phone's
// tiles. Offsets are in screen coordinates (x to the right, y downwards) from the stick's centre;
// angles are in radians with up at +pi/2.

#include <QPointF>

#include <optional>
#include <string_view>

namespace bruneld {

// The direction trigger ("right", "upRight", "up", ... "downRight") whose 45-degree sector holds
// the offset; an angle on a sector boundary goes to the counter-clockwise direction. Nothing
// inside the dead zone (a fraction of the radius), for a radius of 0 or less, or for non-finite
// input. The returned text is static.
std::optional<std::string_view> desktopKeyLogicStickTriggerForOffset(QPointF offset, double radius, double deadZone);

// The point at the given radius and angle, so that pi/2 points up.
QPointF desktopKeyLogicPolarOffset(double radius, double angle);

// The angle of a direction trigger; nothing for any other trigger.
std::optional<double> desktopKeyLogicTriggerAngle(std::string_view trigger);

} // namespace bruneld
