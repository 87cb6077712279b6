#pragma once

// The key-logic stick's pad as the phone's and the host's stick tiles draw it: backdrop, halo, rim, dead-zone
// ring, cross, drifting arcs, the ray of the held direction and the eight direction lamps.
// Pure: everything follows from the look.

#include <QColor>
#include <QRectF>

#include <optional>
#include <string_view>

class QPainter;

namespace bruneld {

struct StickSurfaceLook
{
    QColor accent;
    double ambientPhase = 0; // a
    double interaction = 0;  // e, eased
    double pulse = 0;        // s
    double deadZone = 0.26;
    std::optional<std::string_view> activeDirection;

    bool operator==(const StickSurfaceLook &) const = default;
};

void paintStickSurface(QPainter &painter, const QRectF &rect, const StickSurfaceLook &look);

} // namespace bruneld
