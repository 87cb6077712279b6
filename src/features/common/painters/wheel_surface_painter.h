#pragma once

// The key-logic wheel's dial drawing, shared unchanged by the phone's wheel tile and the host's
// desktop wheel tile. Pure: everything it draws follows from its inputs.

#include <QColor>
#include <QRectF>

class QPainter;

namespace bruneld {

struct WheelSurfaceLook
{
    QColor accent;
    double ambientPhase = 0; // 0..1, the slow ambient motion
    double interaction = 0;  // 0..1, the eased backlight level
    double pulse = 0;        // 0..1, the flash of a step or touch
    double rotation = 0;     // radians, clockwise positive, unbounded

    // A tile repaints its dial only when this changed.
    bool operator==(const WheelSurfaceLook &) const = default;
};

// Paints the dial centred in the rect, on a square of its shorter side. Levels outside 0..1 are
// clamped and non-finite inputs count as 0; the painter's state is left as it was. The glows
// spread a little beyond the square, as blurred light does.
void paintWheelSurface(QPainter &painter, const QRectF &rect, const WheelSurfaceLook &look);

// The same painting in two layers, glow first: what paintWheelSurface draws. The glow and its
// halo follow only the accent, the interaction and the pulse, so a tile can keep them as a
// picture while the dial turns.
void paintWheelSurfaceGlow(QPainter &painter, const QRectF &rect, const WheelSurfaceLook &look);
void paintWheelSurfaceDial(QPainter &painter, const QRectF &rect, const WheelSurfaceLook &look);

} // namespace bruneld
