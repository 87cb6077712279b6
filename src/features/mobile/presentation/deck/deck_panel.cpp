#include "features/mobile/presentation/deck/deck_panel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace bruneld {

DeckPanel::DeckPanel(Handlers handlers, QWidget *parent) : QWidget(parent), m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("mobile-deck-panel"));
}

void DeckPanel::paintEvent(QPaintEvent *event)
{
    // Tiles repaint often (presses, images arriving); the panel beneath them is only copied.
    const double ratio = devicePixelRatioF();
    if (m_background.size() != size() * ratio) {
        m_background = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter draw(&m_background);
        draw.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        draw.fillPath(outline, QColor(0x10, 0x13, 0x16, 235));
        draw.setPen(QPen(QColor(255, 255, 255, 26), 1));
        draw.drawPath(outline);
    }
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawImage(exposed, m_background,
                      QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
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
