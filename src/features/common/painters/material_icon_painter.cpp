/*
 * Draws icons as text: the icon's ligature string is set in the font of its style, and the font's
 * own substitution turns it into one glyph. That font has to be available to Qt under the family
 * name, since the text alone carries no picture.
 */
#include "features/common/painters/material_icon_painter.h"

#include <QPainter>

#include <algorithm>

namespace bruneld {

QFont materialIconFont(MaterialIconStyle style, int pixelSize)
{
    const auto family = materialIconFontFamily(style);
    QFont font(QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
    // QFont needs a size above zero, and a box under half a pixel rounds to 0.
    font.setPixelSize(std::max(1, pixelSize));
    // Ligatures must never be split or substituted from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString materialIconText(const MaterialIcon &icon)
{
    return QString::fromLatin1(icon.ligature.data(), static_cast<qsizetype>(icon.ligature.size()));
}

void paintMaterialIcon(QPainter &painter, const QRectF &box, const MaterialIcon &icon, const QColor &color)
{
    painter.save();
    painter.setFont(materialIconFont(icon.style, qRound(std::min(box.width(), box.height()))));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, materialIconText(icon));
    painter.restore();
}

} // namespace bruneld
