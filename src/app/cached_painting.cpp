#include "app/cached_painting.h"

#include "app/paint_helpers.h"

#include <QPaintDevice>

#include <cmath>

namespace bruneld::detail {

std::optional<CachedPaintingPlace> cachedPaintingPlace(const QPainter &painter, const QRectF &bounds)
{
    const QPaintDevice *device = painter.device();
    if (!device || !bounds.isValid() || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.worldTransform().type() > QTransform::TxTranslate)
        return std::nullopt;
    const double scale = device->devicePixelRatioF();
    const QRectF onDevice(painter.deviceTransform().map(bounds.topLeft()), bounds.size() * scale);
    if (!(scale > 0) || !std::isfinite(onDevice.right()) || !std::isfinite(onDevice.bottom()))
        return std::nullopt;
    const QPoint origin(int(std::floor(onDevice.left())), int(std::floor(onDevice.top())));
    const QSize size(int(std::ceil(onDevice.right())) - origin.x(), int(std::ceil(onDevice.bottom())) - origin.y());
    // Nothing to gain on a picture larger than a screen; it would only hold memory.
    if (size.isEmpty() || qint64(size.width()) * size.height() > 4096 * 4096)
        return std::nullopt;
    return CachedPaintingPlace{.origin = origin,
                               .size = size,
                               .fraction = onDevice.topLeft() - QPointF(origin),
                               .topLeft = bounds.topLeft(),
                               .scale = scale};
}

void clearCachedPicture(QImage &image, const CachedPaintingPlace &place)
{
    if (image.size() != place.size || image.devicePixelRatio() != place.scale) {
        image = QImage(place.size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(place.scale);
    }
    image.fill(Qt::transparent);
}

void setUpCachedPainter(QPainter &picture, const CachedPaintingPlace &place, QPainter::RenderHints hints)
{
    picture.setRenderHints(hints);
    // The picture's own pixel ratio scales: the bounds' top left lands on the fraction.
    picture.setTransform(QTransform::fromTranslate(place.fraction.x() / place.scale - place.topLeft.x(),
                                                   place.fraction.y() / place.scale - place.topLeft.y()));
}

void blitCachedPainting(QPainter &painter, const QImage &image, const CachedPaintingPlace &place)
{
    // Back from device pixels through the painter's whole transform: besides the world's
    // translation it may hold a widget's offset within the window it paints into.
    bool invertible = false;
    const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
    if (!invertible)
        return;
    painter.drawImage(toLogical.map(QPointF(place.origin)), image);
}

void blitCachedPainting(QPainter &painter, const QImage &image, const CachedPaintingPlace &place,
                        const QRegion &exposed)
{
    bool invertible = false;
    const QPointF at = painter.deviceTransform().inverted(&invertible).map(QPointF(place.origin));
    if (!invertible)
        return;
    // On whole logical pixels the picture is copied rectangle by rectangle; elsewhere (a
    // fractional pixel ratio or place) each rectangle clips a blit of the whole.
    const QPoint whole = at.toPoint();
    if (at == QPointF(whole) && painter.worldTransform().type() <= QTransform::TxTranslate) {
        drawPictureInRegion(painter, image, exposed, whole);
        return;
    }
    for (const QRect &rect : exposed) {
        painter.setClipRect(rect);
        painter.drawImage(at, image);
        painter.setClipping(false);
    }
}

} // namespace bruneld::detail
