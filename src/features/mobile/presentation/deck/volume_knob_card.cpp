#include "features/mobile/presentation/deck/volume_knob_card.h"

#include "app/app_strings.h"
#include "features/common/painters/material_icon_painter.h"
#include "platform/phone/phone_services.h"
#include "state/app_state_scope.h"
#include "state/state_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <numbers>

namespace bruneld {

namespace {

constexpr MaterialIcon knobIcon{0xf0d0, "graphic_eq_outlined", "graphic_eq", MaterialIconStyle::outlined};

} // namespace

VolumeKnobCard::VolumeKnobCard(const DeckTileContext &context, QWidget *parent) : GestureCard(context, parent) {}

VolumeKnobCard::~VolumeKnobCard() = default;

QString VolumeKnobCard::caption() const
{
    const QString value = QString::fromStdString(volumeKnobTapValue(m_preview.payload)).toUpper();
    return pickText(m_context.scope, QStringLiteral("Tap: "), QStringLiteral("タップ: ")) + value;
}

void VolumeKnobCard::sendVolumeAction(const std::string &value)
{
    if (m_preview.disabled)
        return;
    if (Haptics *haptics = phoneHaptics(m_context.scope))
        haptics->selectionClick();
    if (MobileActionControl *mobile = m_context.scope.mobileActions())
        mobile->executeAction(m_preview.id,
                              Json{{"volumeAction", value}, {"repeat", volumeKnobStepSize(m_preview.payload)}});
}

// --- Gestures ---

void VolumeKnobCard::tapped()
{
    sendVolumeAction(volumeKnobTapValue(m_preview.payload));
}

void VolumeKnobCard::panMoved(QPointF point)
{
    // The first update carries the movement since the press.
    const QPointF delta = point - m_lastPosition;
    m_lastPosition = point;
    const std::optional<std::string_view> step = m_drive.drag(delta.x(), delta.y());
    update();
    if (step)
        sendVolumeAction(std::string(*step));
}

// --- Drawing ---

void VolumeKnobCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    paintGestureTileFrame(
        painter, frame,
        {.accent = m_accent, .radius = 20, .borderOpacity = 0.9, .shadowOpacity = 0.12, .shadowBlur = 10});

    const QFont labelFont = pixelFont(12, QFont::Bold);
    const QFont captionFont = pixelFont(10, QFont::Medium);
    const double textWidth = std::max(1.0, frame.width() - 20);
    const QString label = QString::fromStdString(m_preview.label);
    const double labelHeight =
        QFontMetricsF(labelFont).height() * double(gestureLabelLines(label, labelFont, textWidth).size());
    const double captionHeight = QFontMetricsF(captionFont).height();
    const double knob = 58;
    const double block = knob + 10 + labelHeight + 4 + captionHeight;
    const QPointF c(width() / 2.0, height() / 2.0 - block / 2 + knob / 2);

    painter.save();
    painter.translate(c);
    painter.rotate(m_drive.rotation() * 180 / std::numbers::pi);
    QRadialGradient fill(QPointF(-10, -12), knob / 2 + 8);
    fill.setColorAt(0, QColor(0x3A, 0x41, 0x47));
    fill.setColorAt(1, QColor(0x1A, 0x1E, 0x22));
    painter.setBrush(fill);
    painter.setPen(QPen(withAlpha(m_accent, 0.5), 1.2));
    painter.drawEllipse(QPointF(0, 0), knob / 2, knob / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_accent);
    painter.drawRoundedRect(QRectF(-2, -knob / 2 + 6, 4, 14), 2, 2);
    paintMaterialIcon(painter, QRectF(-11, -11, 22, 22), knobIcon, m_accent);
    painter.restore();

    double y = c.y() + knob / 2 + 10;
    y += paintGestureLabel(painter, QRectF(frame.left() + 10, y, textWidth, labelHeight), label, labelFont, Qt::white);
    painter.setFont(captionFont);
    painter.setPen(withAlpha(Qt::white, 0.62));
    painter.drawText(QRectF(frame.left() + 10, y + 4, textWidth, captionHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     caption());
    if (m_preview.disabled)
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace bruneld
