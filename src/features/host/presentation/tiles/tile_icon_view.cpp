/*
 * Draws one shared icon in a fixed square widget: the icon does the painting, while the widget
 * supplies the rectangle and the colour and repaints whenever the icon asks. Swapping the icon
 * moves that repaint connection along with it.
 */
#include "features/host/presentation/tiles/tile_icon_view.h"

#include <QPainter>

#include <utility>

namespace bruneld {

TileIconView::TileIconView(const ActionDefinition &action, const QColor &color, int size, QWidget *parent,
                           std::shared_ptr<TileIcon> icon)
    : QWidget(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("tileIcon"));
    setAccessibleName(QString::fromStdString(action.label));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setIconSize(size);
    setIcon(icon ? std::move(icon) : TileIcon::shared(action));
}

void TileIconView::setAction(const ActionDefinition &action)
{
    setAccessibleName(QString::fromStdString(action.label));
    // m_icon is never null here, because the constructor always sets one. The label is updated
    // before this test, since two actions may share a look and differ in name.
    if (TileIconLook::of(action) == m_icon->look())
        return;
    setIcon(TileIcon::shared(action));
}

void TileIconView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TileIconView::setIconSize(int size)
{
    setFixedSize(size, size);
}

void TileIconView::setIcon(std::shared_ptr<TileIcon> icon)
{
    // The old icon can live on in other tiles, so its connection must be cut by hand; on the first
    // call the handle is empty and nothing happens.
    disconnect(m_repaint);
    m_icon = std::move(icon);
    m_repaint = connect(m_icon.get(), &TileIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    update();
}

void TileIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_icon->paint(painter, rect(), m_color);
}

} // namespace bruneld
