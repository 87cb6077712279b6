/*
 * Draws icons from the Material font by ligature name, in three forms: straight into a caller's
 * painter, as a fixed-size widget, or as a QIcon. All three end in paintMaterialIcon, and the
 * QIcon form gets there through paintNamedIcon. The widget stores its name, style and colour, and
 * its setters only request a repaint when one of them really changes.
 */
#include "features/host/presentation/tiles/material_icon_view.h"

#include "features/common/painters/material_icon_painter.h"

#include <QPainter>

namespace bruneld {

void paintNamedIcon(QPainter &painter, const QRectF &box, std::string_view ligature, const QColor &color, bool outlined)
{
    const MaterialIcon icon{.codePoint = 0,
                            .name = ligature,
                            .ligature = ligature,
                            .style = outlined ? MaterialIconStyle::outlined : MaterialIconStyle::filled};
    paintMaterialIcon(painter, box, icon, color);
}

// Keeps only a view of the name, so the characters must outlive the widget. The flag chooses
// between filled and outlined; any other style has to come through setIcon.
MaterialIconView::MaterialIconView(std::string_view ligature, int size, QColor color, bool outlined, QWidget *parent)
    : QWidget(parent)
    , m_ligature(ligature)
    , m_size(size)
    , m_color(color)
    , m_style(outlined ? MaterialIconStyle::outlined : MaterialIconStyle::filled)
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget beneath, so an icon laid over a button does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MaterialIconView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void MaterialIconView::setIcon(std::string_view ligature, MaterialIconStyle style)
{
    if (ligature == m_ligature && style == m_style)
        return;
    m_ligature = ligature;
    m_style = style;
    update();
}

void MaterialIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MaterialIcon icon{.codePoint = 0, .name = m_ligature, .ligature = m_ligature, .style = m_style};
    paintMaterialIcon(painter, rect(), icon, m_color);
}

} // namespace bruneld

#include <QPixmap>

namespace bruneld {

QIcon namedIcon(std::string_view ligature, const QColor &color, int size, bool outlined)
{
    // Drawn at twice the size so it stays sharp on scaled screens.
    QPixmap pixmap(size * 2, size * 2);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintNamedIcon(painter, pixmap.rect(), ligature, color, outlined);
    painter.end();
    // Set only after painting, so the painter worked in raw pixels: size 18 gives a 36 by 36
    // pixmap that then counts as 18 by 18.
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

} // namespace bruneld
