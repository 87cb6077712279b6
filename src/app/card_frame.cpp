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
    // The fill is drawn on the rectangle itself: its edges cover the backdrop whole.
    markBackdropCover(this, AppTheme::cardRadius, {}, false, true);
}

namespace {

void paintBackground(QPainter &painter, const QRectF &rect)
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

} // namespace

void CardFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // Copied a rectangle of the region at a time (the corners the backdrop repaints): a blit of
    // the whole picture under the region's clip walks every row of the card.
    m_background.draw(
        painter, bounds, 0, [&bounds](QPainter &picture) { paintBackground(picture, bounds); }, event->region());
}

} // namespace bruneld
