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

// The same painting in two layers, base first: what paintStickSurface draws. The base
// (backdrop, halo, rim, dead-zone ring, cross) follows only the accent, the interaction, the
// pulse and the dead zone, so a tile can keep it as a picture while the lights drift.
void paintStickSurfaceBase(QPainter &painter, const QRectF &rect, const StickSurfaceLook &look);
void paintStickSurfaceMotion(QPainter &painter, const QRectF &rect, const StickSurfaceLook &look);

} // namespace bruneld
