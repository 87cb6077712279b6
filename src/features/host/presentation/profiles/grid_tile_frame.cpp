/*
 * Draws the frame of a grid tile in two layers: a filled body with wash and bar, then a ring of
 * glow and border strokes over it. One entry point paints both straight onto the caller's painter,
 * the other returns a pixmap kept in a cache. On a miss the cached path paints the body afresh but
 * takes the ring from a second cache, whose key leaves out the fill colours. Both paths use the
 * same box and the same paint functions, so they draw the same layers.
 */
#include "features/host/presentation/profiles/grid_tile_frame.h"

#include "app/app_theme.h"
#include "app/paint_helpers.h"

#include <QCache>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <tuple>

namespace bruneld {

namespace {

constexpr double kRadius = 16;
// In KiB of pixels: a page of 8 x 16 tiles in a few looks and the sizes of its spans, at twice
// the scale, fits many times over.
constexpr int kFrameCacheKiB = 24 * 1024;
constexpr int kRingCacheKiB = 8 * 1024;

// Must hold whatever paintRing reads from the look, or tiles with different rings would share one
// picture. Doubles compare exactly, so a slightly different glow makes its own entry.
struct RingKey
{
    QSize size;
    qreal ratio = 1;
    quint64 border = 0;
    double borderWidth = 0;
    double glow = 0;

    bool operator==(const RingKey &) const = default;
};

size_t qHash(const RingKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, key.border, key.borderWidth, key.glow);
}

struct FrameKey
{
    QSize size;
    qreal ratio = 1;
    quint64 background = 0;
    quint64 border = 0;
    double borderWidth = 0;
    double glow = 0;
    quint64 wash = 0;
    double barWidth = 0;
    quint64 bar = 0;

    bool operator==(const FrameKey &) const = default;
};

size_t qHash(const FrameKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, key.background, key.border, key.borderWidth,
                      key.glow, key.wash, key.barWidth, key.bar);
}

// Four bytes a pixel, counted in device pixels: 200 x 160 gives 125 KiB. The minimum of 1 keeps
// tiny pictures from counting as free.
int costKiB(const QPixmap &pixmap)
{
    return std::max(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
}

QRectF frameBox(QSize size)
{
    return QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
}

// The fills go without anti-aliasing, the anti-aliased border drawn over them hides their
// edge: Qt spreads an anti-aliased fill of this size over worker threads, which costs more
// than the fill itself.
void paintBody(QPainter &painter, const QRectF &box, const GridTileFrameLook &look)
{
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(shape, look.background);
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    wash.setColorAt(0, look.wash);
    // Same colour at zero alpha, so only the opacity fades on the way to 70% of the diagonal.
    QColor clear = look.wash;
    clear.setAlpha(0);
    wash.setColorAt(0.7, clear);
    painter.fillPath(shape, wash);
    if (look.barWidth > 0) {
        painter.save();
        // The clip rounds the bar's left corners; restore lifts it again before the ring is drawn.
        painter.setClipPath(shape);
        painter.fillRect(QRectF(box.left(), box.top(), look.barWidth, box.height()), look.bar);
        painter.restore();
    }
}

// The selection glow and the border: the anti-aliased strokes, most of a tile's drawing.
void paintRing(QPainter &painter, const QRectF &box, const GridTileFrameLook &look)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (look.glow > 0) {
        // Strokes 2 wide at insets 2, 4 and 6 touch without overlapping. At full glow their alphas
        // are 0.16, 0.08 and about 0.053, fading inwards.
        for (int i = 1; i <= 3; ++i) {
            painter.setPen(QPen(withAlpha(AppColors::primary, 0.16 * look.glow / i), 2));
            painter.drawRoundedRect(box.adjusted(i * 2, i * 2, -i * 2, -i * 2), kRadius - i * 2, kRadius - i * 2);
        }
    }
    painter.setPen(QPen(look.border, look.borderWidth));
    // A stroke is centred on its path, so moving it in by half its width keeps its outer edge on
    // the box.
    const double half = look.borderWidth / 2;
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), kRadius, kRadius);
}

QPixmap blankPicture(QSize size, qreal ratio)
{
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}

// Rings differ only by size and state, so even tiles of different accents share one.
QPixmap sharedRing(QSize size, qreal ratio, const GridTileFrameLook &look)
{
    static QCache<RingKey, QPixmap> rings(kRingCacheKiB);
    const RingKey key{.size = size,
                      .ratio = ratio,
                      .border = look.border.rgba64(),
                      .borderWidth = look.borderWidth,
                      .glow = look.glow};
    if (const QPixmap *found = rings.object(key))
        return *found;
    QPixmap ring = blankPicture(size, ratio);
    QPainter painter(&ring);
    paintRing(painter, frameBox(size), look);
    painter.end();
    // The cache owns the new copy and may delete it at once if it costs too much, so the local
    // pixmap is returned. Copies share their pixels.
    rings.insert(key, new QPixmap(ring), costKiB(ring));
    return ring;
}

} // namespace

void paintGridTileFrame(QPainter &painter, QSize size, const GridTileFrameLook &look)
{
    const QRectF box = frameBox(size);
    paintBody(painter, box, look);
    paintRing(painter, box, look);
}

QPixmap sharedGridTileFrame(QSize size, qreal ratio, const GridTileFrameLook &look)
{
    static QCache<FrameKey, QPixmap> frames(kFrameCacheKiB);
    const FrameKey key{.size = size,
                       .ratio = ratio,
                       .background = look.background.rgba64(),
                       .border = look.border.rgba64(),
                       .borderWidth = look.borderWidth,
                       .glow = look.glow,
                       .wash = look.wash.rgba64(),
                       .barWidth = look.barWidth,
                       .bar = look.barWidth > 0 ? quint64(look.bar.rgba64()) : 0};
    if (const QPixmap *found = frames.object(key))
        return *found;
    QPixmap frame = blankPicture(size, ratio);
    QPainter painter(&frame);
    paintBody(painter, frameBox(size), look);
    // The ring has the same size and ratio as the frame, so it lands pixel on pixel.
    painter.drawPixmap(0, 0, sharedRing(size, ratio, look));
    painter.end();
    frames.insert(key, new QPixmap(frame), costKiB(frame));
    return frame;
}

} // namespace bruneld
