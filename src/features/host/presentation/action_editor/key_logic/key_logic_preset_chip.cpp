/*
 * Paints a small rounded button by hand and sizes it from its label. QAbstractButton supplies the
 * press, keyboard and focus behaviour, and its clicked signal runs the handler.
 */
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_chip.h"

#include "app/app_theme.h"

#include <QPainter>

namespace bruneld {

namespace {

constexpr QRgb chipOutline = AppColors::hairline; // 0xFFD6E0E8
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;

} // namespace

KeyLogicPresetChip::KeyLogicPresetChip(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent)
    , m_onPressed(std::move(onPressed))
{
    QFont chipFont = AppTheme::font(TextStyle::labelMedium);
    chipFont.setPixelSize(11);
    chipFont.setBold(true);
    // sizeHint() measures with this font, so the chip's size follows from it.
    setFont(chipFont);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An empty handler is allowed; the click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

QSize KeyLogicPresetChip::sizeHint() const
{
    // A label 60 wide and 14 high gives a chip of 80 by 26.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void KeyLogicPresetChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline falls inside the widget and is not clipped at
    // its edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = QColor::fromRgba(AppColors::primary);
    // Pressed wins over hover and focus; at rest the fill is fully transparent.
    fill.setAlpha(isDown() ? 40 : (underMouse() || hasFocus()) ? 22 : 0);
    painter.setPen(QPen(hasFocus() ? QColor::fromRgba(AppColors::primary) : QColor::fromRgba(chipOutline), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(AppTheme::textColor(TextStyle::labelMedium));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace bruneld
