#include "features/mobile/presentation/deck/stick_card.h"

#include "features/common/painters/blurred_light.h"
#include "features/common/painters/material_icon_painter.h"
#include "platform/phone/phone_services.h"
#include "shared/payloads/key_logic_payload.h"
#include "state/app_state_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace bruneld {

namespace {

constexpr MaterialIcon stickIcon{0xef83, "control_camera_outlined", "control_camera", MaterialIconStyle::outlined};

using namespace std::chrono_literals;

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
    dispatchKeyLogicTrigger(m_context.scope, m_preview, "tap");
}

void KeyLogicStickCard::updateStick(QPointF point)
{
    const QSizeF size(width(), height());
    m_lights.activate(false);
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
        if (Haptics *haptics = phoneHaptics(m_context.scope))
            haptics->selectionClick();
        break;
    }
    update();
}

void KeyLogicStickCard::panEnded()
{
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
    if (look() != m_paintedLook)
        update();
}

StickCardLayout stickCardLayout(QSizeF size, double labelHeight, double captionHeight)
{
    // Inside the frame's clip, with a little air.
    constexpr double inset = 6;
    constexpr double textGap = 14;
    const double r = keyLogicPhoneStickRadius(size);
    const double natural = 3.35 * r;
    const double room = size.height() - 2 * inset - textGap - labelHeight - captionHeight;
    const double padSide = std::clamp(room, 0.0, natural);
    const double fit = natural > 0 ? padSide / natural : 1;
    const double block = padSide + textGap + labelHeight + captionHeight;
    const QRectF pad(size.width() / 2 - padSide / 2, size.height() / 2 - block / 2, padSide, padSide);
    return {.pad = pad, .knobRadius = r * fit / 2, .fit = fit, .textTop = pad.bottom() + textGap};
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
    const double i = now.surface.interaction;
    const double p = now.surface.pulse;
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    paintGestureTileFrame(painter, frame,
                          {.accent = m_accent,
                           .radius = 24,
                           .borderOpacity = 0.30 + 0.28 * i,
                           .shadowOpacity = 0.13 + 0.22 * i,
                           .shadowBlur = 12 + 20 * i + 16 * p,
                           .pulse = p});
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(frame.adjusted(3, 3, -3, -3), 24, 24);
    painter.setClipPath(clip);

    const QFont labelFont = pixelFont(13, QFont::Black);
    const QFont captionFont = pixelFont(10, QFont::Medium);
    const double textWidth = std::max(1.0, frame.width() - 24);
    const QString label = QString::fromStdString(m_preview.label);
    const double labelHeight =
        QFontMetricsF(labelFont).height() * double(gestureLabelLines(label, labelFont, textWidth).size());
    const QString captionText = caption();
    const double captionHeight = captionText.isEmpty() ? 0 : 4 + QFontMetricsF(captionFont).height();
    const StickCardLayout layout = stickCardLayout(QSizeF(size()), labelHeight, captionHeight);
    const QRectF pad = layout.pad;
    const double r = 2 * layout.knobRadius;

    paintStickSurface(painter, pad, now.surface);

    const QPointF knob = pad.center() + now.knob * layout.fit;
    paintBlurredDisc(painter, knob, 1.55 * r / 2, 6 + 6 * i + 4 * p, withAlpha(m_accent, 0.16 + 0.22 * i + 0.14 * p));
    painter.save();
    painter.translate(knob);
    const double scale = 1 + 0.04 * i + 0.03 * p;
    painter.scale(scale, scale);
    QRadialGradient fill(QPointF(-0.14 * r, -0.16 * r), r / 2);
    fill.setColorAt(0, withAlpha(Qt::white, 0.24));
    fill.setColorAt(0.44, withAlpha(m_accent, 0.92));
    fill.setColorAt(1, withAlpha(m_accent, 0.34));
    painter.setBrush(fill);
    painter.setPen(QPen(withAlpha(Qt::white, 0.22 + 0.16 * i), 1));
    painter.drawEllipse(QPointF(0, 0), r / 2, r / 2);
    const double iconSide = 0.44 * r;
    paintMaterialIcon(painter, QRectF(-iconSide / 2, -iconSide / 2, iconSide, iconSide), stickIcon, Qt::white);
    painter.restore();

    double y = layout.textTop;
    y += paintGestureLabel(painter, QRectF(frame.left() + 12, y, textWidth, labelHeight), label, labelFont, Qt::white);
    if (!captionText.isEmpty()) {
        painter.setFont(captionFont);
        painter.setPen(withAlpha(Qt::white, 0.62));
        painter.drawText(QRectF(frame.left() + 12, y + 4, textWidth, QFontMetricsF(captionFont).height()),
                         Qt::AlignHCenter | Qt::AlignVCenter, captionText);
    }
    painter.restore();
    if (m_preview.disabled)
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace bruneld
