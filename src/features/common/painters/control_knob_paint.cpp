/*
 * Draws the knob around the painter's origin after moving that origin to the centre, so the touch
 * scale grows disc, rim and icon together without shifting them. The painter's state is saved and
 * restored around it.
 */
#include "features/common/painters/control_knob_paint.h"

#include "app/paint_helpers.h"
#include "features/common/painters/material_icon_painter.h"

#include <QPainter>
#include <QRadialGradient>

namespace bruneld {

void paintControlKnob(QPainter &painter, QPointF centre, double diameter, const ControlKnobLook &look)
{
    painter.save();
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    if (look.shine) {
        // The shine's centre lies up and to the left: a diameter of 100 puts it at (-14, -16) with
        // radius 50. The far rim is about 71 away, beyond the last stop, and keeps the edge
        // colour.
        QRadialGradient fill(QPointF(-0.14 * diameter, -0.16 * diameter), diameter / 2);
        fill.setColorAt(0, withAlpha(Qt::white, look.shine->white));
        fill.setColorAt(look.shine->stop, withAlpha(look.accent, look.shine->accent));
        fill.setColorAt(1, withAlpha(look.accent, look.shine->edge));
        painter.setBrush(fill);
    } else {
        painter.setBrush(withAlpha(look.accent, look.flatAlpha));
    }
    painter.setPen(QPen(withAlpha(Qt::white, look.rimAlpha), look.rimWidth));
    painter.drawEllipse(QPointF(0, 0), diameter / 2, diameter / 2);
    if (look.icon) {
        const double side = look.iconFraction * diameter;
        paintMaterialIcon(painter, QRectF(-side / 2, -side / 2, side, side), *look.icon, look.iconColour);
    }
    painter.restore();
}

} // namespace bruneld
