/*
 * Turns a finger's angle around the tile into key-logic triggers and draws a lit dial that follows
 * it. Pan points become angles for m_drive, which returns the steps to send; taps skip the drive
 * and send their own trigger. m_lights supplies the ambient, interaction and pulse values, and
 * look() joins them with the rotation into one snapshot. That snapshot decides whether a light
 * change needs a repaint and is part of the key of the kept picture, so anything new that the tile
 * shows must enter that key too.
 */
#include "features/mobile/presentation/deck/wheel_card.h"

#include "features/common/painters/blurred_light.h"
#include "features/common/painters/control_knob_paint.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "platform/phone/phone_services.h"
#include "shared/payloads/key_logic_payload.h"
#include "state/app_state_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace bruneld {

namespace {

constexpr MaterialIcon wheelIcon{0xf0115, "rotate_right_rounded", "rotate_right", MaterialIconStyle::rounded};

using namespace std::chrono_literals;

constexpr auto panReleaseDelay = 180ms;
// Longer than the 180 ms interactionForward, whereas a pan has usually been lit for a while when
// its shorter delay starts.
constexpr auto tapReleaseDelay = 260ms;

} // namespace

KeyLogicWheelCard::KeyLogicWheelCard(const DeckTileContext &context, QWidget *parent)
    : LitGestureCard(context, parent,
                     {.ambientCycle = 7000ms, .interactionForward = 180ms, .interactionBack = 260ms, .pulse = 520ms})
{
}

KeyLogicWheelCard::~KeyLogicWheelCard() = default;

double KeyLogicWheelCard::angleOf(QPointF point) const
{
    // The whole tile's centre, not the dial's, which sits higher above the label.
    return keyLogicWheelAngle(point, QSizeF(size()));
}

// --- Gestures ---

void KeyLogicWheelCard::tapped()
{
    m_lights.activate(true);
    // A tap has no panEnded to let the light go, so the release is scheduled at once.
    m_lights.scheduleRelease(tapReleaseDelay);
    sendTrigger("tap");
}

void KeyLogicWheelCard::panStarted(QPointF point)
{
    // The drive gets the press angle first, so that turning is measured from where the finger
    // landed and not from an earlier drag.
    m_drive.begin(angleOf(point));
    m_lights.activate(true);
}

void KeyLogicWheelCard::panMoved(QPointF point)
{
    // The threshold is read again for every update: a sync mid-turn applies at once.
    for (std::string_view step : m_drive.turnTo(angleOf(point), keyLogicWheelStepThreshold(m_preview.payload)))
        sendTrigger(step);
    // The dial is redrawn even when no step came out, as the rotation is part of the look.
    update();
}

void KeyLogicWheelCard::panEnded()
{
    m_drive.end();
    m_lights.scheduleRelease(panReleaseDelay);
    update();
}

void KeyLogicWheelCard::sendTrigger(std::string_view trigger)
{
    // A step without a target is spent silently.
    if (!hasKeyLogicTriggerTarget(m_preview, trigger))
        return;
    if (Haptics *haptics = phoneHaptics(m_context.scope))
        haptics->selectionClick();
    // Reached only by triggers with a target, so a tap or step that leads nowhere gives no click
    // and no pulse.
    m_lights.restartPulse();
    dispatchKeyLogicTrigger(m_context.scope, m_preview, trigger);
}

// --- Drawing ---

WheelSurfaceLook KeyLogicWheelCard::look() const
{
    return {.accent = m_accent,
            .ambientPhase = m_lights.ambient(),
            .interaction = m_lights.interaction(),
            .pulse = m_lights.pulse(),
            .rotation = m_drive.rotation()};
}

void KeyLogicWheelCard::lightsMoved()
{
    // Compares with the look last painted, so a light tick that changes nothing visible costs no
    // repaint.
    if (!(look() == m_paintedLook))
        update();
}

TileFace KeyLogicWheelCard::face() const
{
    const QSizeF cell(size());
    const QFont labelFont = gestureLabelFont();
    const int lines =
        int(wrappedLines(QString::fromStdString(m_preview.label), labelFont, cell.width() - 26, 2).size());
    TileFaceParts parts = wheelFaceParts(cell, lines, QFontMetricsF(labelFont).height());
    parts.keepClear = SpanBadge::areaOver(m_preview);
    return tileFaceLayout(cell, parts);
}

void KeyLogicWheelCard::paintEvent(QPaintEvent *)
{
    // Taken once, so the key, the picture and the look that lightsMoved compares with all describe
    // the same moment.
    const WheelSurfaceLook now = look();
    m_paintedLook = now;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // An expose or a neighbour's repaint of an unchanged tile is one blit.
    m_picture.draw(painter, QRectF(rect()), PictureKey{now, m_preview.label, m_preview.disabled},
                   [&](QPainter &picture) { paintTile(picture, now); });
}

void KeyLogicWheelCard::paintTile(QPainter &painter, const WheelSurfaceLook &now) const
{
    const double i = now.interaction;
    const double p = now.pulse;
    // Interaction and pulse add up: at rest the shadow blur is 12, fully pressed it is 32, and
    // with a full pulse on top 50.
    paintClippedGestureTileFrame(painter, QRectF(rect()),
                                 {.accent = m_accent,
                                  .radius = 24,
                                  .borderOpacity = 0.32 + 0.30 * i,
                                  .shadowOpacity = 0.14 + 0.20 * i,
                                  .shadowBlur = 12 + 20 * i + 18 * p,
                                  .pulse = p});

    const TileFace layout = face();
    const QRectF dial = layout.control;
    // The dial's ticks reach a fixed length past its square: never under the label.
    painter.save();
    // The label's rectangle, widened by 2 px, is cut out of the clip. Intersecting keeps any clip
    // already set; without label lines there is nothing to cut out.
    if (layout.labelLines > 0)
        painter.setClipRegion(QRegion(rect()) - QRegion(layout.label.toAlignedRect().adjusted(-2, -2, 2, 2)),
                              Qt::IntersectClip);
    paintWheelSurface(painter, dial, now);
    painter.restore();

    // The knob in the middle does not turn; the dial around it shows the turn.
    const double k = 0.3 * dial.width();
    // With a dial 100 wide, k is 30 and the glow's radius 23.25, so it shows beyond the knob's
    // edge.
    const QPointF c = dial.center();
    paintBlurredDisc(painter, c, 1.55 * k / 2, 6 + 6 * i + 4 * p, withAlpha(m_accent, 0.16 + 0.2 * i + 0.16 * p));
    paintControlKnob(painter, c, k,
                     {.accent = m_accent,
                      .scale = 1 + 0.03 * i + 0.04 * p,
                      .shine = ControlKnobLook::Shine{.white = 0.22, .stop = 0.5, .accent = 0.86, .edge = 0.32},
                      .flatAlpha = 0,
                      .rimAlpha = 0.24 + 0.14 * i,
                      .rimWidth = 1,
                      .icon = wheelIcon,
                      .iconFraction = 0.48,
                      .iconColour = Qt::white});
    paintGestureTexts(painter, layout, gestureTexts(QString::fromStdString(m_preview.label)));
    painter.restore();
    // The dimming is painted into the kept picture, which is why the disabled flag belongs to
    // PictureKey.
    if (m_preview.disabled)
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace bruneld
