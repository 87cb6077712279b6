/*
 * Turns mouse movement around a dial into step triggers and draws the dial in layers. A drag
 * position becomes an angle, the drive turns angles into steps, and each step goes through
 * sendTrigger(), as does the tap of a click. Painting takes one look from the current animation
 * values and rotation and uses it both as cache key and for drawing. The glow below and the knob
 * above are kept as pictures, so that turning redraws only the dial between them.
 */
#include "features/host/presentation/live_tiles/wheel_tile.h"

#include "features/common/painters/blurred_light.h"
#include "features/common/painters/control_knob_paint.h"
#include "features/common/painters/live_tile_paint.h"
#include "features/host/presentation/live_tiles/key_logic_dispatch.h"
#include "features/host/presentation/tiles/tile_icon.h"
#include "platform/phone/haptics.h"
#include "shared/gestures/key_logic_trigger_target.h"
#include "shared/payloads/key_logic_payload.h"

#include <QPainter>

#include <cmath>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

} // namespace

QString wheelThresholdPillText(double thresholdDegrees)
{
    return QString::number(std::llround(thresholdDegrees)) + QStringLiteral(" deg");
}

WheelTile::WheelTile(AppStateScope &scope, QWidget *parent) : KeyLogicTile(scope, parent, 46, 7000ms, 260ms)
{
    setObjectName(QStringLiteral("desktopWheelPreview"));
}

WheelTile::~WheelTile() = default;

// Reads the same threshold that dragUpdate() turns by, so pill and steps agree up to rounding:
// 22.4 shows as "22 deg".
QString WheelTile::pillText() const
{
    return wheelThresholdPillText(keyLogicWheelStepThreshold(inputs().action.payload));
}

// The tile lights up and releases even if "tap" has no target; only the sending depends on one.
void WheelTile::click()
{
    activate(true);
    scheduleRelease(260ms);
    sendTrigger("tap");
}

void WheelTile::dragStart(QPointF position)
{
    // The press angle is where the turn is measured from, so this has to come before any turnTo().
    m_drive.begin(keyLogicWheelAngle(position, QSizeF(side(), side())));
    activate(true);
}

void WheelTile::dragUpdate(QPointF position)
{
    // Read on each move, so a changed payload applies in mid-drag. One fast move can return
    // several steps: 40 degrees from rest at a threshold of 18 gives two.
    const double threshold = keyLogicWheelStepThreshold(inputs().action.payload);
    const std::vector<std::string_view> steps =
        m_drive.turnTo(keyLogicWheelAngle(position, QSizeF(side(), side())), threshold);
    for (std::string_view step : steps)
        sendTrigger(step);
    // Needed without a step as well, since the dial can turn by less than a threshold.
    squareChanged();
}

void WheelTile::dragEnd()
{
    m_drive.end();
    scheduleRelease(180ms);
}

void WheelTile::sendTrigger(std::string_view trigger)
{
    // Checked first, so a trigger without a target gives neither haptic feedback nor a pulse.
    if (!keyLogicHasTriggerTarget(inputs().action.payload, trigger))
        return;
    if (Haptics *feedback = haptics())
        feedback->selectionClick();
    restartPulse();
    dispatchDesktopKeyLogicTrigger(scope(), inputs().action, trigger, profileId());
}

WheelSurfaceLook WheelTile::look() const
{
    return {.accent = inputs().accent,
            .ambientPhase = ambient(),
            .interaction = interaction(),
            .pulse = pulse(),
            .rotation = m_drive.rotation()};
}

// Also stores the new look, so a second call straight after returns false.
bool WheelTile::squareLookChanged()
{
    const WheelSurfaceLook now = look();
    if (now == m_paintedLook)
        return false;
    m_paintedLook = now;
    return true;
}

void WheelTile::paintSquare(QPainter &painter, const QRectF &square)
{
    const WheelSurfaceLook now = look();
    m_paintedLook = now;
    const SquareKey key{
        .look = now, .square = square, .pill = pillText(), .compact = inputs().compact, .icon = iconGeneration()};
    // A dial that moves from frame to frame is drawn in its layers; one that stays is kept whole.
    // The glows reach past the square: the pictures are the whole widget, which clips them anyway.
    m_picture.draw(painter, QRectF(rect()), key, [&](QPainter &picture) { drawSquare(picture, square, now); });
}

void WheelTile::drawSquare(QPainter &painter, const QRectF &square, const WheelSurfaceLook &now)
{
    // Holds just what the glow may depend on. If its painter came to use the rotation or the
    // ambient phase, the kept picture would go stale.
    const KeyLogicLightsKey glow{
        .accent = now.accent, .interaction = now.interaction, .pulse = now.pulse, .square = square};
    m_glowPicture.draw(painter, QRectF(rect()), glow,
                       [&](QPainter &picture) { paintWheelSurfaceGlow(picture, square, now); });
    paintWheelSurfaceDial(painter, square, now);
    // The knob shares the glow's values and adds the pill, compactness and icon, all of which
    // drawKnob() reads.
    const KnobKey knob{.lights = glow, .pill = pillText(), .compact = inputs().compact, .icon = iconGeneration()};
    m_knobPicture.draw(painter, QRectF(rect()), knob, [&](QPainter &picture) { drawKnob(picture, square, now); });
}

void WheelTile::drawKnob(QPainter &painter, const QRectF &square, const WheelSurfaceLook &now)
{
    const double d = square.width();
    const double e = now.interaction;
    const double s = now.pulse;
    const QColor accent = inputs().accent;
    const bool compact = inputs().compact;

    paintTilePill(painter, square.topRight() + QPointF(-6, 6), pillText(), accent, {.fontSize = compact ? 8.0 : 9.0});

    const QPointF c = square.center();
    // The knob's size, 60 in a square of 200. With e and s at 0, the disc behind it then has a
    // radius of 1.55 * 60 / 2 + 2 = 48.5 and a blur of 9.
    const double k = 0.3 * d;
    // The glow disc's shadow: spread widens the disc, the blur is its sigma's double.
    paintBlurredDisc(painter, c, 1.55 * k / 2 + 4 * e + 2, (20 * e + 18 + 16 * s) / 2,
                     withAlpha(accent, 0.2 * e + 0.18 + 0.16 * s));

    if (TileIcon *tileIcon = icon()) {
        const double size = d * (compact ? 0.22 : 0.27);
        painter.save();
        // Opacity goes from 0.78 with e at 0 to 0.90 with e at 1; save and restore keep it from
        // the knob.
        painter.setOpacity(0.12 * e + 0.78);
        tileIcon->paint(painter, QRectF(c.x() - size / 2, c.y() - size / 2, size, size), Qt::white);
        painter.restore();
    }

    // Painted last, its faint fill lying over the icon, which is why no icon is passed here. With
    // e and s both 1 the scale is 1.09.
    paintControlKnob(painter, c, k,
                     {.accent = accent,
                      .scale = 1 + 0.04 * e + 0.05 * s,
                      .shine = std::nullopt,
                      .flatAlpha = 0.18 * e + 0.08 + 0.1 * s,
                      .rimAlpha = 0.22 * e + 0.28 + 0.1 * s,
                      .rimWidth = 1.5,
                      .icon = std::nullopt,
                      .iconFraction = 0,
                      .iconColour = Qt::white});
}

} // namespace bruneld
