#pragma once

// A drawing kept as a picture and drawn again by one blit while what it shows stays the same.
// The picture is made in device pixels at the painter's own fraction of a pixel, so a blit
// gives the pixels of drawing directly. Where a blit could differ (a scaled or turned painter,
// an opacity, another composition mode) it draws directly and keeps nothing.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QRegion>

#include <optional>

namespace bruneld {

namespace detail {

// Where a drawing of those logical bounds lands on the painter's device.
struct CachedPaintingPlace
{
    QPoint origin;    // device pixels, the picture's top left
    QSize size;       // device pixels
    QPointF fraction; // where the bounds' top left falls within the first pixel
    QPointF topLeft;  // the bounds' top left, logical
    double scale = 1; // device pixels per logical pixel
};
// None when a blit would not give the same pixels.
std::optional<CachedPaintingPlace> cachedPaintingPlace(const QPainter &painter, const QRectF &bounds);
// The picture made transparent at the place's size, and a painter on it set up to draw there.
void clearCachedPicture(QImage &image, const CachedPaintingPlace &place);
void setUpCachedPainter(QPainter &picture, const CachedPaintingPlace &place, QPainter::RenderHints hints);
void blitCachedPainting(QPainter &painter, const QImage &image, const CachedPaintingPlace &place);
void blitCachedPainting(QPainter &painter, const QImage &image, const CachedPaintingPlace &place,
                        const QRegion &exposed);

} // namespace detail

template <typename Key>
class CachedPainting
{
public:
    // Draws what `paint(QPainter &)` draws within `bounds` (logical, in the painter's
    // coordinates; what falls outside is cut off). The picture is made again only when the key,
    // the size of the bounds, their fraction of a device pixel, the device's pixel ratio or the
    // render hints differ from the last time; the key must hold everything else the drawing
    // shows, its place relative to the bounds included.
    template <typename Paint>
    void draw(QPainter &painter, const QRectF &bounds, const Key &key, const Paint &paint)
    {
        if (const std::optional<detail::CachedPaintingPlace> place = made(painter, bounds, key, paint))
            detail::blitCachedPainting(painter, m_image, *place);
    }

    // The same, blitted only where `exposed` asks (a paint event's region, in the painter's
    // coordinates) one rectangle at a time, as drawPictureInRegion does; the painter is left
    // unclipped.
    template <typename Paint>
    void draw(QPainter &painter, const QRectF &bounds, const Key &key, const Paint &paint, const QRegion &exposed)
    {
        if (const std::optional<detail::CachedPaintingPlace> place = made(painter, bounds, key, paint))
            detail::blitCachedPainting(painter, m_image, *place, exposed);
    }

    void clear()
    {
        m_key.reset();
        m_image = QImage();
    }

    // How often the picture was made: tests check that an unchanged drawing is not made again.
    int renders() const { return m_renders; }

private:
    // The place of the picture, made again if anything it shows changed; none when it was drawn
    // directly.
    template <typename Paint>
    std::optional<detail::CachedPaintingPlace> made(QPainter &painter, const QRectF &bounds, const Key &key,
                                                    const Paint &paint)
    {
        const std::optional<detail::CachedPaintingPlace> place = detail::cachedPaintingPlace(painter, bounds);
        if (!place) {
            paint(painter);
            return std::nullopt;
        }
        const bool same = m_key && *m_key == key && m_size == place->size && m_fraction == place->fraction
                          && m_scale == place->scale && m_hints == painter.renderHints()
                          && m_boundsSize == bounds.size();
        if (!same) {
            detail::clearCachedPicture(m_image, *place);
            {
                QPainter picture(&m_image);
                detail::setUpCachedPainter(picture, *place, painter.renderHints());
                paint(picture);
            }
            m_key = key;
            m_size = place->size;
            m_fraction = place->fraction;
            m_scale = place->scale;
            m_hints = painter.renderHints();
            m_boundsSize = bounds.size();
            ++m_renders;
        }
        return place;
    }

    std::optional<Key> m_key;
    QSize m_size;
    QPointF m_fraction;
    double m_scale = 0;
    QPainter::RenderHints m_hints;
    QSizeF m_boundsSize;
    QImage m_image;
    int m_renders = 0;
};

// A drawing kept as a picture only once it stays: while its key changes from one paint to the
// next (an animation) it is drawn directly, and from the second paint of the same key on it is
// one blit. A picture made on the first paint could differ a little from the direct drawing.
template <typename Key>
class SettledPainting
{
public:
    template <typename Paint>
    void draw(QPainter &painter, const QRectF &bounds, const Key &key, const Paint &paint)
    {
        const bool settled = m_last && *m_last == key;
        m_last = key;
        if (settled)
            m_picture.draw(painter, bounds, key, paint);
        else
            paint(painter);
    }

private:
    // The tests' reach into what no owner of it calls.
    friend struct SettledPaintingParts;

    int renders() const { return m_picture.renders(); }

    CachedPainting<Key> m_picture;
    std::optional<Key> m_last;
};

} // namespace bruneld
