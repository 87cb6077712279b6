#include "app/paint_helpers.h"

#include "app/app_theme.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0));
    return color;
}

QFont pixelFont(int pixelSize, QFont::Weight weight)
{
    // Every type style shares the family and spacing; only size and weight differ.
    QFont font = AppTheme::font(TextStyle::labelLarge);
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(weight);
    return font;
}

} // namespace bruneld
