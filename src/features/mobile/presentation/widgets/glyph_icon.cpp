#include "features/mobile/presentation/widgets/glyph_icon.h"

#include "features/common/painters/material_icon_painter.h"

#include <QPainter>
#include <QPixmap>

namespace bruneld {

QIcon glyphIcon(std::string_view ligature, QColor color, int size, MaterialIconStyle style)
{
    // Drawn at twice the size so it stays sharp on dense screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintMaterialIcon(painter, QRectF(0, 0, size * 2, size * 2), MaterialIcon{0, {}, ligature, style}, color);
    }
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

} // namespace bruneld
