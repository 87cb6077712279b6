/*
 * Paints the stick's pad in two passes that can be called separately: a base that ignores the
 * ambient phase and the active direction, and a motion layer with the turning arcs, the beam and
 * the lamps. Both derive the same centre and radius from the rectangle, so they line up when given
 * the same one. Interaction and pulse are limited to 0..1 and strengthen the light in both passes.
 * A rectangle without a usable size draws nothing.
 */
#include "features/common/painters/stick_surface_painter.h"

#include "app/paint_helpers.h"
#include "features/common/painters/blurred_light.h"
#include "shared/gestures/key_logic_geometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>

namespace bruneld {

namespace {

double level(double value)
{
    // NaN and infinity become 0, since clamping alone would let NaN through into the colours and
    // radii.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// Angles grow counter-clockwise with y up, as the direction triggers have them.
QPointF at(QPointF centre, double radius, double angle)
{
    // The sine is negated because screen y points down: an angle of pi / 2 lands above the centre.
    return centre + QPointF(std::cos(angle), -std::sin(angle)) * radius;
}

int qtArcAngle(double radians)
{
    // Qt takes sixteenths of a degree, so pi / 2 becomes 90 * 16 = 1440.
    return int(std::lround(radians * 180 / std::numbers::pi * 16));
}

// Clockwise from the top. The position sets each lamp's place in the shimmer, and each name must
// be known to desktopKeyLogicTriggerAngle(), whose result is dereferenced for the lamps.
constexpr std::array<std::string_view, 8> lampOrder = {"up",   "upRight",  "right", "downRight",
                                                       "down", "downLeft", "left",  "upLeft"};

// Look values already limited to their ranges, with the measures both passes share: a, e and s
// hold the ambient phase, the interaction and the pulse, R the pad's radius and c its centre.
struct StickFrame
{
    double a, e, s, R;
    QPointF c;
    QColor accent;
};

std::optional<StickFrame> stickFrame(const QRectF &rect, const StickSurfaceLook &look)
{
    const double side = std::min(rect.width(), rect.height());
    // Written as a negation so that a NaN side is rejected too.
    if (!(side > 0) || !std::isfinite(side))
        return std::nullopt;
    // A side of 200 gives R = 84, leaving 16 pixels on each side for the arcs and the glow. An
    // invalid accent falls back to white.
    return StickFrame{.a = level(look.ambientPhase),
                      .e = level(look.interaction),
                      .s = level(look.pulse),
                      .R = 0.42 * side,
                      .c = rect.center(),
                      .accent = look.accent.isValid() ? look.accent : QColor(Qt::white)};
}

} // namespace

void paintStickSurface(QPainter &painter, const QRectF &rect, const StickSurfaceLook &look)
{
    // The base goes first, because the motion layer is drawn on top of it.
    paintStickSurfaceBase(painter, rect, look);
    paintStickSurfaceMotion(painter, rect, look);
}

void paintStickSurfaceBase(QPainter &painter, const QRectF &rect, const StickSurfaceLook &look)
{
    const std::optional<StickFrame> frame = stickFrame(rect, look);
    if (!frame)
        return;
    // These names refer into frame, which has to stay alive as long as they are used.
    const auto &[e, s, R, c, accent] = std::tie(frame->e, frame->s, frame->R, frame->c, frame->accent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Backdrop: the gradient spans a square of 2.36 R, so its stops reach 1.18 R.
    {
        QRadialGradient backdrop(c, 1.18 * R);
        backdrop.setColorAt(0, withAlpha(accent, 0.1 * e + 0.14));
        backdrop.setColorAt(0.45, withAlpha(accent, 0.04 * s + 0.04));
        backdrop.setColorAt(1, withAlpha(accent, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(backdrop);
        // The disc ends at 1.05 R, before the gradient reaches zero, but by then little of its
        // light is left.
        painter.drawEllipse(c, 1.05 * R, 1.05 * R);
    }

    // At rest the glow has a blur of 10 and an alpha of 0.1; with interaction and pulse both at 1
    // these rise to 23 and 0.4.
    paintBlurredRing(painter, c, R + 8, 3, 8 * e + 10 + 5 * s, withAlpha(accent, 0.18 * e + 0.1 + 0.12 * s));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(Qt::white, 0.10), 2));
    painter.drawEllipse(c, R, R);

    // Only a value that is not finite gets the default 0.26; others are clamped, so 1.5 puts the
    // circle on the rim.
    const double deadZone = std::isfinite(look.deadZone) ? std::clamp(look.deadZone, 0.0, 1.0) : 0.26;
    painter.setPen(QPen(withAlpha(accent, 0.08 * s + 0.18), 1.5));
    painter.drawEllipse(c, deadZone * R, deadZone * R);

    painter.setPen(QPen(withAlpha(Qt::white, 0.10), 2, Qt::SolidLine, Qt::RoundCap));
    // The cross ends at 0.82 R, the distance at which the motion pass places its lamps.
    painter.drawLine(c - QPointF(0.82 * R, 0), c + QPointF(0.82 * R, 0));
    painter.drawLine(c - QPointF(0, 0.82 * R), c + QPointF(0, 0.82 * R));

    painter.restore();
}

void paintStickSurfaceMotion(QPainter &painter, const QRectF &rect, const StickSurfaceLook &look)
{
    const std::optional<StickFrame> frame = stickFrame(rect, look);
    if (!frame)
        return;
    const auto &[a, e, s, R, c, accent] = std::tie(frame->a, frame->e, frame->s, frame->R, frame->c, frame->accent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    const double arcRadius = R + 6;
    const QRectF arcBox(c.x() - arcRadius, c.y() - arcRadius, 2 * arcRadius, 2 * arcRadius);
    // Four short arcs start 1.45 radians apart and make one full turn while the phase goes from 0
    // to 1, so the wrap back to 0 shows no jump.
    for (int i = 0; i < 4; ++i) {
        // Swings between 0.1 and 0.17: for the first arc, phase 0 gives 0.1 and phase 0.25 gives
        // 0.17. The 0.13 per arc keeps them out of step.
        const double opacity =
            std::clamp(std::abs(std::sin((0.13 * i + a) * 2 * std::numbers::pi)) * 0.07 + 0.1, 0.0, 0.92);
        painter.setPen(QPen(withAlpha(accent, opacity), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Screen angles grow clockwise here (y down), Qt's counter-clockwise.
        painter.drawArc(arcBox, qtArcAngle(-(1.45 * i + 2 * std::numbers::pi * a)), qtArcAngle(-0.24));
    }

    // Stays empty without an active direction or when no angle is known for it, and then no beam
    // is drawn.
    const std::optional<double> activeAngle =
        look.activeDirection ? desktopKeyLogicTriggerAngle(*look.activeDirection) : std::nullopt;
    if (activeAngle) {
        const QPointF end = at(c, 0.72 * R, *activeAngle);
        // Runs along the beam itself, so the light fades from the centre to almost nothing at the
        // tip.
        QLinearGradient shade(c, end);
        shade.setColorAt(0, withAlpha(accent, 0.18 * e + 0.46));
        shade.setColorAt(1, withAlpha(accent, 0.05));
        painter.setPen(QPen(QBrush(shade), 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c, end);
    }

    for (int i = 0; i < 8; ++i) {
        const std::string_view direction = lampOrder[std::size_t(i)];
        const QPointF lamp = at(c, 0.82 * R, *desktopKeyLogicTriggerAngle(direction));
        // Compared by name, so a direction outside lampOrder leaves all eight lamps in their
        // resting look.
        const bool active = look.activeDirection && *look.activeDirection == direction;
        if (active) {
            paintBlurredDisc(painter, lamp, 13, 4 * s + 10,
                             withAlpha(accent, std::min(0.96, 0.2 * e + 0.22 + 0.12 * s)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(Qt::white, 0.94));
            painter.drawEllipse(lamp, 4.5, 4.5);
        } else {
            // The resting glow swings between 0.06 and 0.1, and the 0.09 per lamp makes the
            // shimmer travel around the ring.
            const double glow = std::abs(std::sin((0.09 * i + a) * 2 * std::numbers::pi)) * 0.04 + 0.06;
            paintBlurredDisc(painter, lamp, 8.5, 4, withAlpha(accent, std::min(0.96, glow)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(accent, 0.42));
            painter.drawEllipse(lamp, 3, 3);
        }
    }

    painter.restore();
}

} // namespace bruneld
