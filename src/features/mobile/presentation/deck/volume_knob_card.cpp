/*
 * Turns taps and drags on a tile into volume actions and paints the knob that shows the turn. A
 * tap sends its value directly, while drag movement is fed to m_drive, which decides when a step
 * is due and holds the rotation that painting reads. Both routes end in sendVolumeAction, where a
 * disabled tile stops. panStarted must set m_lastPosition before the first panMoved, since each
 * update sends only the difference.
 */
#include "features/mobile/presentation/deck/volume_knob_card.h"

#include "app/app_strings.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "platform/phone/phone_services.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <numbers>

namespace bruneld {

namespace {

constexpr MaterialIcon knobIcon{0xf0d0, "graphic_eq_outlined", "graphic_eq", MaterialIconStyle::outlined};

QFont knobLabelFont()
{
    return pixelFont(12, QFont::Bold);
}

} // namespace

TileFace VolumeKnobCard::face() const
{
    const QFont labelFont = knobLabelFont();
    // The label is wrapped here only to count its lines, two at most, so the layout can reserve
    // their height; the 22 px leaves a margin in the tile's width.
    const int lines = int(wrappedLines(QString::fromStdString(m_preview.label), labelFont, width() - 22.0, 2).size());
    TileFaceParts parts =
        volumeKnobFaceParts(lines, QFontMetricsF(labelFont).height(), QFontMetricsF(gestureCaptionFont()).height());
    parts.keepClear = SpanBadge::areaOver(m_preview);
    return tileFaceLayout(QSizeF(size()), parts);
}

VolumeKnobCard::VolumeKnobCard(const DeckTileContext &context, QWidget *parent) : GestureCard(context, parent) {}

VolumeKnobCard::~VolumeKnobCard() = default;

QString VolumeKnobCard::caption() const
{
    const QString value = QString::fromStdString(volumeKnobTapValue(m_preview.payload)).toUpper();
    return pickText(m_context.scope, QStringLiteral("Tap: "), QStringLiteral("タップ: ")) + value;
}

void VolumeKnobCard::sendVolumeAction(const std::string &value)
{
    // A disabled tile gives neither a click nor an action, though a drag still turns the drawn
    // knob, because panMoved feeds the drive first.
    if (m_preview.disabled)
        return;
    if (Haptics *haptics = phoneHaptics(m_context.scope))
        haptics->selectionClick();
    // The step size travels as "repeat" in one action, so a larger step does not mean more
    // messages. A tap carries it too.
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
    // Moved on at every update, step or not; otherwise the next delta would count the same
    // movement twice.
    m_lastPosition = point;
    const std::optional<std::string_view> step = m_drive.drag(delta.x(), delta.y());
    // Asked for even without a step, because the rotation is drawn from the drive and not from
    // what was sent.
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

    const TileFace layout = face();
    const QPointF c = layout.control.center();

    painter.save();
    painter.translate(c);
    // The drive's rotation is in radians, while QPainter takes degrees.
    painter.rotate(m_drive.rotation() * 180 / std::numbers::pi);
    // Drawn at its natural 58 px and scaled, so a small cell shows the same knob.
    painter.scale(layout.scale, layout.scale);
    const double natural = 58;
    QRadialGradient fill(QPointF(-10, -12), natural / 2 + 8);
    fill.setColorAt(0, QColor(0x3A, 0x41, 0x47));
    fill.setColorAt(1, QColor(0x1A, 0x1E, 0x22));
    painter.setBrush(fill);
    painter.setPen(QPen(withAlpha(m_accent, 0.5), 1.2));
    painter.drawEllipse(QPointF(0, 0), natural / 2, natural / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_accent);
    // The pointer mark runs from y = -23 to -9 inside the 29 px radius, so it points straight up
    // at zero rotation.
    painter.drawRoundedRect(QRectF(-2, -natural / 2 + 6, 4, 14), 2, 2);
    paintMaterialIcon(painter, QRectF(-11, -11, 22, 22), knobIcon, m_accent);
    // Ends the shift, turn and scale, so the texts are drawn upright in tile coordinates.
    painter.restore();

    GestureTexts texts = gestureTexts(QString::fromStdString(m_preview.label), caption());
    texts.labelFont = knobLabelFont();
    paintGestureTexts(painter, layout, texts);
    if (m_preview.disabled)
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

} // namespace bruneld
