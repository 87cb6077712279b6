#include "app/paint_helpers.h"

#include "app/app_theme.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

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

void drawPictureInRegion(QPainter &painter, const QImage &picture, const QRegion &region, QPoint at)
{
    // A row of a rectangle under the region is one span.
    constexpr int spansUnderRegion = 64;
    const qreal ratio = picture.devicePixelRatio();
    const bool wholePixels = ratio == std::round(ratio);
    const int scale = int(ratio);
    const QRect placed(at, (QSizeF(picture.size()) / ratio).toSize());
    QRect pending; // whole bands of the region, so it holds no part of another one
    int pendingSpans = 0;
    const auto flush = [&] {
        if (const QRect rect = pending & placed; !rect.isEmpty())
            painter.drawImage(rect, picture, QRect((rect.topLeft() - at) * scale, rect.size() * scale));
        pending = QRect();
        pendingSpans = 0;
    };
    // The region's rectangles come in bands of one top and height, left to right.
    for (auto band = region.begin(); band != region.end();) {
        auto end = band;
        QRect bounds;
        while (end != region.end() && end->top() == band->top()) {
            bounds |= *end;
            ++end;
        }
        const int spans = int(end - band) * band->height();
        if (wholePixels && spans <= spansUnderRegion) {
            if (pendingSpans + spans > spansUnderRegion)
                flush();
            pending |= bounds;
            pendingSpans += spans;
        } else {
            flush();
            for (auto rect = band; rect != end; ++rect) {
                if (!rect->intersects(placed))
                    continue;
                painter.setClipRect(*rect & placed);
                painter.drawImage(at, picture);
                painter.setClipping(false);
            }
        }
        band = end;
    }
    flush();
}

} // namespace bruneld
