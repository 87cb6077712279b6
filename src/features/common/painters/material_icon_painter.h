#pragma once

#include "shared/media/material_icons.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace bruneld {

// The font of the icon's style at the given size; the icon is its ligature in that font.
QFont materialIconFont(MaterialIconStyle style, int pixelSize);
QString materialIconText(const MaterialIcon &icon);

// Draws the icon centred in the box, as large as the box's shorter side.
void paintMaterialIcon(QPainter &painter, const QRectF &box, const MaterialIcon &icon, const QColor &color);

} // namespace bruneld
