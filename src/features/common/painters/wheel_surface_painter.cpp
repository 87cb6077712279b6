/*
 * Draws a round dial in two passes over the same square: a soft glow with its halo, then arcs, a
 * graded ring, ticks and small lights on top. Each pass derives its own WheelFrame from the rect
 * and the look, so either can be called alone, and a rect without a usable side draws nothing. The
 * ring radius and the glow scale with the square, while stroke widths and offsets from the ring
 * are fixed units. The layers follow the rotation at different fractions, so they slide against
 * each other as the dial turns.
 */
#include "features/common/painters/wheel_surface_painter.h"

#include "app/paint_helpers.h"
#include "features/common/painters/blurred_light.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>

namespace bruneld {

namespace {

double clampedLevel(double value)
{
    // std::clamp would let NaN through, and it would end up in alphas and angles. Infinity also
    // becomes 0 here, not 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// Angles are screen angles: 0 points right and they grow clockwise (y points down).
QPointF polar(QPointF centre, double radius, double angle)
{
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

// Qt counts arc angles counter-clockwise in sixteenths of a degree.
int qtScreenArcAngle(double screenRadians)
{
    // The sign flips the direction: a quarter turn clockwise on screen, pi/2, becomes -90 * 16 =
    // -1440.
    return int(std::lround(-screenRadians * 180 / std::numbers::pi * 16));
}

// The look made fit to draw: a, i and p lie in 0..1, rho is finite, S is the square's side and Q
// the radius of the ring's centre line.
struct WheelFrame
{
    double a, i, p, rho, S, Q;
    QPointF c;
    QColor accent;
};

std::optional<WheelFrame> wheelFrame(const QRectF &rect, const WheelSurfaceLook &look)
{
    const double side = std::min(rect.width(), rect.height());
    // Written as a negation so that a NaN side is refused along with zero and negative ones.
    if (!(side > 0) || !std::isfinite(side))
        return std::nullopt;
    // The rotation is not clamped, since it may run over many turns. A side of 200 gives a ring
    // radius of 66.
    return WheelFrame{.a = clampedLevel(look.ambientPhase),
                      .i = clampedLevel(look.interaction),
                      .p = clampedLevel(look.pulse),
                      .rho = std::isfinite(look.rotation) ? look.rotation : 0.0,
                      .S = side,
                      .Q = 0.33 * side,
                      .c = rect.center(),
                      .accent = look.accent.isValid() ? look.accent : QColor(Qt::white)};
}

} // namespace

void paintWheelSurface(QPainter &painter, const QRectF &rect, const WheelSurfaceLook &look)
{
    paintWheelSurfaceGlow(painter, rect, look);
    paintWheelSurfaceDial(painter, rect, look);
}

void paintWheelSurfaceGlow(QPainter &painter, const QRectF &rect, const WheelSurfaceLook &look)
{
    const std::optional<WheelFrame> frame = wheelFrame(rect, look);
    if (!frame)
        return;
    // These names are references into the frame, which must outlive them.
    const auto &[i, p, S, Q, c, accent] = std::tie(frame->i, frame->p, frame->S, frame->Q, frame->c, frame->accent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Glow.
    {
        // The last stop is fully transparent exactly at the radius of the ellipse below, so the
        // disc fades out with no visible edge. The pulse lifts only the middle stop.
        QRadialGradient glow(c, 0.49 * S);
        glow.setColorAt(0, withAlpha(accent, 0.14 + 0.10 * i));
        glow.setColorAt(0.05, withAlpha(accent, 0.14 + 0.10 * i));
        glow.setColorAt(0.42, withAlpha(accent, 0.05 + 0.05 * p));
        glow.setColorAt(1, withAlpha(accent, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(c, 0.49 * S, 0.49 * S);
    }

    // Halo just outside the dial ring.
    paintBlurredRing(painter, c, Q + 15, 3.5, 10 + 8 * i + 6 * p, withAlpha(accent, 0.10 + 0.18 * i + 0.14 * p));

    painter.restore();
}

void paintWheelSurfaceDial(QPainter &painter, const QRectF &rect, const WheelSurfaceLook &look)
{
    const std::optional<WheelFrame> frame = wheelFrame(rect, look);
    if (!frame)
        return;
    const auto &[a, i, p, rho, Q, c, accent] =
        std::tie(frame->a, frame->i, frame->p, frame->rho, frame->Q, frame->c, frame->accent);
    const QColor white(Qt::white);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Orbit arcs, drifting with the turn and the ambient phase.
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        const double radius = Q + 11;
        // A whole run of the ambient phase adds one full circle, so the arcs do not jump when it
        // wraps from 1 to 0. The rotation moves them at 0.16 of its speed.
        const double start = 0.16 * rho + 2 * std::numbers::pi * a + 1.95 * k;
        // Each further arc is longer and thicker: the sweeps are 0.55, 0.73 and 0.91 radians, the
        // pens 2.5, 3.5 and 4.5 wide.
        const double sweep = 0.55 + 0.18 * k;
        const double opacity =
            std::min(0.95, (0.14 + 0.08 * std::abs(std::sin(2 * std::numbers::pi * (a + 0.18 * k)))) * (1 + 0.25 * i));
        QPen pen(withAlpha(accent, opacity), 2.5 + k, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), qtScreenArcAngle(start),
                        qtScreenArcAngle(sweep));
    }

    // Dial ring: a sweep gradient from the top, clockwise, turned with the dial. Qt's conical
    // gradient runs counter-clockwise, so its stops are mirrored.
    {
        const double turn = 0.55 * rho + 0.7 * a;
        // With no turn the gradient starts at 90 degrees, the top in Qt's counter-clockwise count.
        // A positive turn lowers that angle, which moves the start clockwise.
        QConicalGradient sweep(c, (std::numbers::pi / 2 - turn) * 180 / std::numbers::pi);
        const struct
        {
            double stop;
            QColor color;
        } stops[] = {
            {0, withAlpha(white, 0.03)},    {0.18, withAlpha(accent, 0.26 + 0.12 * i)},
            {0.42, withAlpha(white, 0.10)}, {0.72, withAlpha(accent, 0.24 + 0.16 * p)},
            {1, withAlpha(white, 0.03)},
        };
        // The stop at 0.18 goes to 0.82: 82% of the way counter-clockwise is 18% clockwise. The
        // first and last colours are equal, so no seam shows where the sweep closes.
        for (const auto &stop : stops)
            sweep.setColorAt(1 - stop.stop, stop.color);
        // The pen covers Q - 9 to Q + 9. The brush is still NoBrush from the arcs, which keeps the
        // inside of the ring open.
        painter.setPen(QPen(QBrush(sweep), 18));
        painter.drawEllipse(c, Q, Q);
    }

    // Ticks, every third a major one in the accent.
    for (int j = 0; j < 36; ++j) {
        const bool major = j % 3 == 0;
        // Ten degrees apart from the top: j = 0 stands at -90 degrees, j = 9 points right.
        const double angle = (j * 10 - 90) * std::numbers::pi / 180 + 0.45 * rho;
        const double base = major ? 0.22 : 0.10;
        const double opacity =
            std::min(0.92, base * (0.45 + 0.55 * std::abs(std::sin(0.32 * j + 2 * std::numbers::pi * a))) + 0.08 * i);
        // Ticks reach past both edges of the ring, the major ones from Q - 18 to Q + 14.
        const double from = major ? Q - 18 : Q - 14;
        const double to = major ? Q + 14 : Q + 10;
        painter.setPen(QPen(withAlpha(major ? accent : white, opacity), major ? 3 : 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(polar(c, from, angle), polar(c, to, angle));
    }

    // Eight small lights around the ring.
    for (int k = 0; k < 8; ++k) {
        // The lights ignore the rotation and only sway with the ambient phase, by at most 0.16
        // radians, about 9 degrees.
        const double angle = (k * 45 - 90) * std::numbers::pi / 180 + 0.16 * a;
        const QPointF at = polar(c, Q + 23, angle);
        paintBlurredDisc(painter, at, 6.5, 6, withAlpha(accent, 0.08 + 0.10 * p));
        // Without this the core could be outlined with the pen of the last tick. The core comes
        // after its blurred disc so that it stays crisp on top.
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(white, 0.72));
        painter.drawEllipse(at, 2.3, 2.3);
    }

    painter.restore();
}

} // namespace bruneld
