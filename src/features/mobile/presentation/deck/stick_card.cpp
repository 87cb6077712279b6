/*
 * Turns drags on a tile into one of eight directions and runs the tile's action for them, with a
 * knob that follows the finger. Pan points go through updateStick to m_drive, which picks the
 * direction, does the repeating and calls back into this card to look up and dispatch the trigger.
 * m_lights supplies the animated highlights beside it. Painting gathers both into a Look, which is
 * drawn from, compared to skip needless repaints, and used as part of the cached picture's key.
 */
#include "features/mobile/presentation/deck/stick_card.h"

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

#include <algorithm>

namespace bruneld {

namespace {

constexpr MaterialIcon stickIcon{0xef83, "control_camera_outlined", "control_camera", MaterialIconStyle::outlined};

using namespace std::chrono_literals;

// Shared by a tap, a return to the centre and the end of a pan, so the highlight lingers equally
// after each.
constexpr auto releaseDelay = 180ms;

} // namespace

QString phoneStickTriggerLabel(std::string_view trigger)
{
    static const std::pair<std::string_view, const char *> labels[] = {
        {"up", "UP"},     {"upRight", "UP-RIGHT"},   {"right", "RIGHT"}, {"downRight", "DOWN-RIGHT"},
        {"down", "DOWN"}, {"downLeft", "DOWN-LEFT"}, {"left", "LEFT"},   {"upLeft", "UP-LEFT"},
    };
    for (const auto &[name, label] : labels)
        if (name == trigger)
            return QString::fromLatin1(label);
    return QStringLiteral("CENTER");
}

KeyLogicStickCard::KeyLogicStickCard(const DeckTileContext &context, QWidget *parent)
    : LitGestureCard(context, parent,
                     {.ambientCycle = 6000ms, .interactionForward = 180ms, .interactionBack = 240ms, .pulse = 520ms})
    // Both are asked at every send, so a repeat follows the latest preview.
    , m_drive(
          context.scope.timers(),
          [this](std::string_view trigger) { return hasKeyLogicTriggerTarget(m_preview, trigger); },
          [this](std::string_view trigger) { dispatchKeyLogicTrigger(m_context.scope, m_preview, trigger); })
{
}

KeyLogicStickCard::~KeyLogicStickCard() = default;

QString KeyLogicStickCard::caption() const
{
    const auto trigger = m_drive.activeTrigger();
    return trigger ? phoneStickTriggerLabel(*trigger) : QString();
}

// --- Gestures ---

void KeyLogicStickCard::tapped()
{
    if (Haptics *haptics = phoneHaptics(m_context.scope))
        haptics->mediumImpact();
    m_lights.activate(true);
    m_lights.scheduleRelease(releaseDelay);
    // A tap goes straight to the dispatcher and leaves m_drive alone, so it shows no direction
    // caption and starts no repeat.
    dispatchKeyLogicTrigger(m_context.scope, m_preview, "tap");
}

void KeyLogicStickCard::updateStick(QPointF point)
{
    const QSizeF size(width(), height());
    m_lights.activate(false);
    // The drive works with the offset from the tile's centre: in a tile of 200 by 160, a finger at
    // (150, 80) gives (50, 0). Dead zone and repeat time are read from the payload at each move,
    // so a preview that changes during a drag takes effect at the next one.
    const KeyLogicStickDrive::Change change = m_drive.move(
        point - QPointF(size.width() / 2, size.height() / 2), keyLogicPhoneStickRadius(size),
        keyLogicStickDeadZone(m_preview.payload), std::chrono::milliseconds(keyLogicStickRepeatMs(m_preview.payload)));
    switch (change) {
    case KeyLogicStickDrive::Change::none:
        break;
    case KeyLogicStickDrive::Change::released:
        m_lights.scheduleRelease(releaseDelay);
        break;
    case KeyLogicStickDrive::Change::shown:
        m_lights.activate(true);
        break;
    case KeyLogicStickDrive::Change::sent:
        m_lights.activate(true);
        // Only a send reported by a move reaches this click. Repeats run from the drive's timer
        // and go through the dispatch callback alone.
        if (Haptics *haptics = phoneHaptics(m_context.scope))
            haptics->selectionClick();
        break;
    }
    // Needed even for Change::none, as the knob follows the finger within one direction too.
    update();
}

void KeyLogicStickCard::panEnded()
{
    // Drops the held direction, which also empties the caption and makes holdsGesture() false.
    m_drive.reset();
    m_lights.scheduleRelease(releaseDelay);
    update();
}

// --- Drawing ---

KeyLogicStickCard::Look KeyLogicStickCard::look() const
{
    return {.surface = {.accent = m_accent,
                        .ambientPhase = m_lights.ambient(),
                        .interaction = m_lights.interaction(),
                        .pulse = m_lights.pulse(),
                        .deadZone = keyLogicStickDeadZone(m_preview.payload),
                        .activeDirection = m_drive.activeTrigger()},
            .knob = m_drive.knobOffset()};
}

void KeyLogicStickCard::lightsMoved()
{
    // Compares with what paintEvent last drew, so a change in the lights that leaves the Look
    // equal costs no repaint.
    if (look() != m_paintedLook)
        update();
}

TileFace KeyLogicStickCard::face() const
{
    const QSizeF cell(size());
    const QFont labelFont = gestureLabelFont();
    const int lines =
        int(wrappedLines(QString::fromStdString(m_preview.label), labelFont, cell.width() - 24, 2).size());
    // The caption takes height only while a direction is held, so the layout can differ between
    // rest and drag and has to be worked out at each painting.
    const double captionHeight = caption().isEmpty() ? 0 : QFontMetricsF(gestureCaptionFont()).height();
    TileFaceParts parts = stickFaceParts(cell, lines, QFontMetricsF(labelFont).height(), captionHeight);
    parts.keepClear = SpanBadge::areaOver(m_preview);
    return tileFaceLayout(cell, parts);
}

void KeyLogicStickCard::paintEvent(QPaintEvent *)
{
    const Look now = look();
    m_paintedLook = now;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // An expose or a neighbour's repaint of an unchanged tile is one blit.
    m_picture.draw(painter, QRectF(rect()), PictureKey{now, m_preview.label, m_preview.disabled},
                   [&](QPainter &picture) { paintTile(picture, now); });
}

void KeyLogicStickCard::paintTile(QPainter &painter, const Look &now) const
{
    // Both values only add to a resting look. The border's opacity is 0.30 at i = 0 and 0.58 at i
    // = 1; the shadow's blur goes from 12 to 32, plus up to 16 from the pulse.
    const double i = now.surface.interaction;
    const double p = now.surface.pulse;
    // Leaves a painter state open that restore() below closes, so nothing in between may return
    // early.
    paintClippedGestureTileFrame(painter, QRectF(rect()),
                                 {.accent = m_accent,
                                  .radius = 24,
                                  .borderOpacity = 0.30 + 0.28 * i,
                                  .shadowOpacity = 0.13 + 0.22 * i,
                                  .shadowBlur = 12 + 20 * i + 16 * p,
                                  .pulse = p});

    const TileFace layout = face();
    const QRectF pad = layout.control;
    // The knob's diameter is the stick's radius, as the pad is 3.35 of it.
    const double r = pad.width() / 3.35;

    paintStickSurface(painter, pad, now.surface);

    // The knob's travel is in the drive's radius; the pad may be drawn larger than 3.35 of it.
    const double travel = pad.width() / (3.35 * std::max(1e-6, keyLogicPhoneStickRadius(QSizeF(size()))));
    const QPointF knob = pad.center() + now.knob * travel;
    // The glow is drawn before the knob and reaches past it: with r = 60 its radius is 46.5,
    // against 30 for the unscaled knob.
    paintBlurredDisc(painter, knob, 1.55 * r / 2, 6 + 6 * i + 4 * p, withAlpha(m_accent, 0.16 + 0.22 * i + 0.14 * p));
    paintControlKnob(painter, knob, r,
                     {.accent = m_accent,
                      .scale = 1 + 0.04 * i + 0.03 * p,
                      .shine = ControlKnobLook::Shine{},
                      .flatAlpha = 0,
                      .rimAlpha = 0.22 + 0.16 * i,
                      .rimWidth = 1,
                      .icon = stickIcon,
                      .iconFraction = 0.44,
                      .iconColour = Qt::white});
    paintGestureTexts(painter, layout, gestureTexts(QString::fromStdString(m_preview.label), caption()));
    painter.restore();
    // Comes last so that it dims the knob and the texts as well.
    if (m_preview.disabled)
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace bruneld
