#include "app/card_frame.h"

#include "app/app_theme.h"
#include "app/rich_backdrop.h"

#include <QPaintEvent>
#include <QPainter>

namespace bruneld {

CardFrame::CardFrame(QWidget *parent) : QFrame(parent)
{
    // A one-pixel frame keeps the contents inside the border.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    markBackdropCover(this, AppTheme::cardRadius);
}

void CardFrame::paintBackground(QPainter &painter, const QRectF &rect)
{
    QColor fill(Qt::white);
    fill.setAlphaF(float(AppTheme::cardOpacity));
    QColor border = QColor::fromRgba(AppColors::hairline);
    border.setAlphaF(0.86f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, AppTheme::cardRadius, AppTheme::cardRadius);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    const qreal inner = AppTheme::cardRadius - 0.5;
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    painter.restore();
}

void CardFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // Copied where the paint asks, tall rectangles one by one and the rows of rounded corners
    // the backdrop repaints a few dozen at a time: a clip and a blit for each row cost more than
    // the copying.
    m_background.draw(
        painter, bounds, 0, [&bounds](QPainter &picture) { paintBackground(picture, bounds); }, event->region());
}

} // namespace bruneld
