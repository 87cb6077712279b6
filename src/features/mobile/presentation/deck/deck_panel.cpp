#include "features/mobile/presentation/deck/deck_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace bruneld {

DeckPanel::DeckPanel(Handlers handlers, QWidget *parent) : QWidget(parent), m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("mobile-deck-panel"));
}

void DeckPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    painter.fillPath(outline, QColor(0x10, 0x13, 0x16, 235));
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.drawPath(outline);
}

void DeckPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_drag.press(event->position(), event->timestamp());
}

void DeckPanel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const std::optional<PointerDrag::Step> step = m_drag.move(event->position(), event->timestamp());
    if (!step)
        return;
    const DragAxis axis = *m_drag.axis();
    if (step->started && m_handlers.dragStart)
        m_handlers.dragStart(axis);
    if (m_handlers.dragUpdate)
        m_handlers.dragUpdate(axis, step->delta);
}

void DeckPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag.isDown()) {
        event->ignore();
        return;
    }
    event->accept();
    const std::optional<DragAxis> axis = m_drag.axis();
    const double velocity = m_drag.release(event->position(), event->timestamp());
    if (axis && m_handlers.dragEnd)
        m_handlers.dragEnd(*axis, velocity);
}

} // namespace bruneld
