/*
 * Gives the deck's gesture tiles their common ground: sending triggers, telling a tap from a pan,
 * lights that follow a gesture, and the drawing of frame and texts. GestureCard feeds mouse
 * positions to TapOrPan and turns its answers into tapped(), panStarted(), panMoved() and
 * panEnded(). A pan cut short by a lost grab or by hiding still ends in panEnded(), so a tile can
 * let go there of what it holds. LitGestureCard adds GestureTileLights, whose animations report
 * their frames to the tile and which asks it before going dark.
 */
#include "features/mobile/presentation/deck/gesture_tile.h"

#include "app/app_theme.h"
#include "app/paint_helpers.h"
#include "features/common/painters/blurred_light.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/mobile/view_models/phone_accent.h"
#include "platform/phone/phone_services.h"
#include "shared/gestures/key_logic_trigger_target.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bruneld {

bool hasKeyLogicTriggerTarget(const ActionButtonPreview &preview, std::string_view trigger)
{
    return keyLogicHasTriggerTarget(preview.payload, trigger);
}

// Does nothing for a disabled tile, for a trigger that has no target in the payload, or while the
// scope has no mobile actions. Callers can pass on a gesture without checking first.
void dispatchKeyLogicTrigger(AppStateScope &scope, const ActionButtonPreview &preview, std::string_view trigger)
{
    if (preview.disabled || !hasKeyLogicTriggerTarget(preview, trigger))
        return;
    if (MobileActionControl *mobile = scope.mobileActions())
        mobile->executeAction(preview.id, Json{{"trigger", std::string(trigger)}});
}

Haptics *phoneHaptics(AppStateScope &scope)
{
    return scope.phoneServices().haptics;
}

QColor gestureTileAccent(const ActionButtonPreview &preview)
{
    return phone::harmonizeAccent(QColor::fromRgba(preview.color));
}

// --- Lights ---

GestureTileLights::GestureTileLights(TimerSource &timers, Timing timing, std::function<void()> onFrame,
                                     std::function<bool()> keepsLit)
    : m_timers(timers)
    , m_timing(timing)
    , m_keepsLit(std::move(keepsLit))
    , m_ambient(timers, onFrame)
    , m_interaction(timers, onFrame)
    , m_pulse(timers, onFrame)
{
}

GestureTileLights::~GestureTileLights() = default;

// Eased on reading, while the animation keeps its plain value. Halfway, 0.5 reads as 1 - 0.5³ =
// 0.875, so the light comes up fast and, on the way back, fades slowly at first.
double GestureTileLights::interaction() const
{
    return easeOutCubic(m_interaction.value());
}

// Half a sine wave: progress 0, 0.5 and 1 give 0, 1 and 0, so the pulse swells and dies away
// within one run. At rest it is exactly 0.
double GestureTileLights::pulse() const
{
    if (!m_pulse.isRunning())
        return 0;
    return std::sin(std::numbers::pi * std::clamp(m_pulse.value(), 0.0, 1.0));
}

bool GestureTileLights::releasePending() const
{
    return m_releaseTimer && m_releaseTimer->isActive();
}

void GestureTileLights::activate(bool pulse)
{
    // A release still waiting from the last gesture must go first, or it would darken the lights
    // during this one.
    m_releaseTimer.reset();
    m_interaction.runTowards(1, m_timing.interactionForward);
    // A running loop is left alone, as starting it again would make the ambient light jump.
    if (!m_ambient.isLooping())
        m_ambient.loop(m_timing.ambientCycle);
    if (pulse)
        restartPulse();
}

void GestureTileLights::restartPulse()
{
    // Back to 0 first, so that a pulse asked for during another one plays in full.
    m_pulse.jumpTo(0);
    m_pulse.animateTo(1, m_timing.pulse);
}

// The new timer takes the place of the old one, so the latest delay counts. Whether the lights may
// go out is asked when it fires, not now.
void GestureTileLights::scheduleRelease(std::chrono::milliseconds delay)
{
    m_releaseTimer = m_timers.singleShot(delay, [this] { release(); });
}

void GestureTileLights::release()
{
    // A gesture still held keeps the lights on, and no further attempt is planned here: the end of
    // that gesture has to ask for the release again.
    if (m_keepsLit && m_keepsLit())
        return;
    m_interaction.runTowards(0, m_timing.interactionBack);
    m_ambient.stop();
}

// Pauses the three animations but not the release timer, which may come due in the meantime.
void GestureTileLights::setPaused(bool paused)
{
    m_ambient.setPaused(paused);
    m_interaction.setPaused(paused);
    m_pulse.setPaused(paused);
}

// --- Cards ---

GestureCard::GestureCard(const DeckTileContext &context, QWidget *parent) : DeckTileView(parent), m_context(context) {}

void GestureCard::setPreview(const ActionButtonPreview &preview)
{
    // The flag lets the first preview through even if it equals a default one; without it the
    // accent and the accessible name would stay unset. Later, an equal preview costs no repaint.
    if (m_hasPreview && preview == m_preview)
        return;
    m_hasPreview = true;
    m_preview = preview;
    m_accent = gestureTileAccent(m_preview);
    setAccessibleName(QString::fromStdString(m_preview.label));
    update();
}

// Accepting the press brings the moves and the release that follow to this tile, so the deck's
// panel does not take them for a swipe. An ignored press goes on to the parent, as usual in Qt.
void GestureCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pointer.isDown()) {
        event->ignore();
        return;
    }
    event->accept();
    m_pointer.press(event->position());
}

void GestureCard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pointer.isDown()) {
        event->ignore();
        return;
    }
    event->accept();
    // The move that crosses the threshold reports twice: panStarted() with the place of the press,
    // then panMoved() with the present one. With a threshold of 10, a press at 100 moved to 112
    // starts at 100 and moves to 112, so the first stretch is not lost.
    if (m_pointer.move(event->position()))
        panStarted(m_pointer.pressPosition());
    if (m_pointer.isPanning())
        panMoved(event->position());
}

void GestureCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pointer.isDown()) {
        event->ignore();
        return;
    }
    event->accept();
    // release() clears the pointer before the hook runs. The hooks get no release position, so a
    // tile has to go by its last panMoved().
    switch (m_pointer.release()) {
    case TapOrPan::End::tap:
        tapped();
        break;
    case TapOrPan::End::pan:
        panEnded();
        break;
    case TapOrPan::End::none:
        break;
    }
}

bool GestureCard::event(QEvent *event)
{
    // cancel() is true only for a pan under way. A mere press is dropped without a tap, and a pan
    // that a release has ended already is not ended twice.
    if (event->type() == QEvent::UngrabMouse && m_pointer.cancel())
        panEnded();
    return DeckTileView::event(event);
}

// cancel() is asked first, so the pointer is cleared in either case. holdsGesture() adds gestures
// held without a pan, so panEnded() must cope with being called when no panStarted() came before.
void GestureCard::hideEvent(QHideEvent *event)
{
    DeckTileView::hideEvent(event);
    // A held gesture must not go on unseen.
    if (m_pointer.cancel() || holdsGesture())
        panEnded();
}

LitGestureCard::LitGestureCard(const DeckTileContext &context, QWidget *parent, GestureTileLights::Timing timing)
    : GestureCard(context, parent)
    , m_lights(
          context.scope.timers(), timing, [this] { lightsMoved(); }, [this] { return holdsGesture(); })
{
}

// The base class goes first: it ends a held gesture, and panEnded() may still act on the lights
// before they are paused.
void LitGestureCard::hideEvent(QHideEvent *event)
{
    GestureCard::hideEvent(event);
    m_lights.setPaused(true);
}

void LitGestureCard::showEvent(QShowEvent *event)
{
    GestureCard::showEvent(event);
    m_lights.setPaused(false);
}

void LitGestureCard::changeEvent(QEvent *event)
{
    GestureCard::changeEvent(event);
    // The event also comes when the window becomes active, hence the second test. Unlike hiding,
    // this ends a pan but leaves a gesture held without one alone.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_pointer.cancel())
        panEnded();
}

// --- Pointer ---

void TapOrPan::press(QPointF position)
{
    m_down = true;
    m_panning = false;
    m_pressPosition = position;
}

bool TapOrPan::move(QPointF position)
{
    // True at most once per press. Once panning, the press stays a pan even if the pointer returns
    // to where it began.
    if (!m_down || m_panning)
        return false;
    // The straight distance counts: with a start distance of 10, a move by (6, 8) is exactly 10
    // and starts the pan, while (6, 7) is about 9.2 and remains a tap.
    if (QLineF(m_pressPosition, position).length() < QGuiApplication::styleHints()->startDragDistance())
        return false;
    m_panning = true;
    return true;
}

TapOrPan::End TapOrPan::release()
{
    if (!m_down)
        return End::none;
    m_down = false;
    // Reads and clears the flag in one step, so no pan is carried into the next press.
    return std::exchange(m_panning, false) ? End::pan : End::tap;
}

// Tells whether a pan was cut short, so the caller knows if it owes a panEnded(). A second call
// returns false.
bool TapOrPan::cancel()
{
    m_down = false;
    return std::exchange(m_panning, false);
}

// --- Drawing ---

void paintGestureTileFrame(QPainter &painter, const QRectF &rect, const GestureFrameLook &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Capped at half the shorter side: a frame 30 high with a radius of 24 is drawn with 15.
    const double radius = std::min(look.radius, std::min(rect.width(), rect.height()) / 2);
    // The shadow as a soft glow around the frame, kept inside the widget.
    const double blur = std::max(0.0, look.shadowBlur);
    if (blur > 0 && look.shadowOpacity > 0) {
        // Each pen is twice as wide as its inset, so its outer edge lies on rect and nothing
        // spills out. A blur of 18 gives insets of 3, 2 and 1 with pens of 6, 4 and 2. The strokes
        // overlap towards the edge, and the fill drawn next covers all but the outer 3 pixels.
        for (int step = 3; step >= 1; --step) {
            const double grow = std::min(6.0, blur / 6) * step / 3;
            painter.setPen(QPen(withAlpha(look.accent, look.shadowOpacity / (step + 1)), 2 * grow));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect.adjusted(grow, grow, -grow, -grow), radius, radius);
        }
    }
    const QRectF inner = rect.adjusted(3, 3, -3, -3);
    QLinearGradient fill(inner.topLeft(), inner.bottomRight());
    fill.setColorAt(0, QColor(0x1C, 0x21, 0x25));
    fill.setColorAt(1, QColor(0x10, 0x13, 0x16));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(inner, radius, radius);

    QPainterPath clip;
    clip.addRoundedRect(inner, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    // std::clamp passes NaN through, so a value that is not finite becomes 0 first. The
    // highlight's opacity then goes from 0.10 at rest to 0.22 at the peak.
    const double pulse = std::isfinite(look.pulse) ? std::clamp(look.pulse, 0.0, 1.0) : 0;
    QRadialGradient highlight(inner.topLeft() + QPointF(inner.width() * 0.3, inner.height() * 0.15),
                              std::max(inner.width(), inner.height()) * 0.7);
    highlight.setColorAt(0, withAlpha(look.accent, 0.10 + 0.12 * pulse));
    highlight.setColorAt(1, withAlpha(look.accent, 0));
    painter.setBrush(highlight);
    painter.drawRect(inner);
    // The border is centred on the outline, so the clip would cut off its outer half.
    painter.setClipping(false);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(look.accent, look.borderOpacity), 1.8));
    painter.drawRoundedRect(inner, radius, radius);
    painter.restore();
}

// Returns with the painter saved and clipped to the inside: the caller draws its content there and
// must then call restore(). A cell of 100 by 80 leaves 92 by 72, starting 4 in from each edge.
QRectF paintClippedGestureTileFrame(QPainter &painter, const QRectF &cell, const GestureFrameLook &look)
{
    const QRectF frame = cell.adjusted(1, 1, -1, -1);
    paintGestureTileFrame(painter, frame, look);
    const QRectF inside = frame.adjusted(3, 3, -3, -3);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(inside, look.radius, look.radius);
    painter.setClipPath(clip);
    return inside;
}

QFont gestureLabelFont()
{
    return pixelFont(13, QFont::Black);
}

QFont gestureCaptionFont()
{
    return pixelFont(10, QFont::Medium);
}

GestureTexts gestureTexts(const QString &label, const QString &caption)
{
    GestureTexts texts;
    texts.label = label;
    texts.caption = caption;
    return texts;
}

// Beside other content the texts start at the left, otherwise they are centred. The label wraps to
// at most face.labelLines lines, and 0 leaves it out.
void paintGestureTexts(QPainter &painter, const TileFace &face, const GestureTexts &texts)
{
    const Qt::Alignment alignment = face.sideBySide ? Qt::AlignLeft : Qt::AlignHCenter;
    painter.save();
    if (face.labelLines > 0) {
        painter.setPen(Qt::white);
        paintWrappedLines(painter, wrappedLines(texts.label, texts.labelFont, face.label.width(), face.labelLines),
                          texts.labelFont, face.label, alignment);
    }
    // The caption stays on one line and is shortened with an ellipsis when too wide. It is skipped
    // if the face has no room for it or the text is empty.
    if (!face.caption.isEmpty() && !texts.caption.isEmpty()) {
        painter.setFont(texts.captionFont);
        painter.setPen(withAlpha(Qt::white, texts.captionOpacity));
        painter.drawText(
            face.caption, alignment | Qt::AlignVCenter,
            QFontMetricsF(texts.captionFont).elidedText(texts.caption, Qt::ElideRight, face.caption.width()));
    }
    painter.restore();
}

} // namespace bruneld
