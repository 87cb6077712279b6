#include "app/kept_picture_effect.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace bruneld {

namespace {

constexpr int kStyleKib = 10240; // the pixmap cache's default size

// What the kept pictures of every effect take of the pixmap cache, in KiB.
qint64 keptKib = 0;

qint64 kibOf(QSizeF pixels)
{
    return qint64(std::ceil(pixels.width()) * std::ceil(pixels.height()) * 4 / 1024);
}

// The kept pictures live in Qt's pixmap cache (see the header): it must hold them all and still
// leave the room it has by default for the style's own pictures, or the pictures would push
// each other out and be made again on every frame.
void makeRoomInPixmapCache(qint64 kib)
{
    const qint64 wanted = std::min<qint64>(kStyleKib + kib, std::numeric_limits<int>::max());
    if (QPixmapCache::cacheLimit() < wanted)
        QPixmapCache::setCacheLimit(int(wanted));
}

} // namespace

KeptPictureEffect::KeptPictureEffect(QObject *parent) : QGraphicsEffect(parent) {}

KeptPictureEffect::~KeptPictureEffect()
{
    dropPicture();
}

KeptPictureEffect *KeptPictureEffect::keep(QWidget &widget)
{
    auto *effect = new KeptPictureEffect(&widget);
    widget.setGraphicsEffect(effect);
    return effect;
}

void KeptPictureEffect::sourceChanged(ChangeFlags)
{
    dropPicture();
}

void KeptPictureEffect::dropPicture()
{
    keptKib -= kibOf(m_picture.size());
    m_picture = QPixmap();
}

void KeptPictureEffect::draw(QPainter *painter)
{
    const QTransform transform = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // A picture made under one translation serves any other: only where it goes differs.
    const bool placed =
        transform == m_transform
        || (transform.type() <= QTransform::TxTranslate && m_transform.type() <= QTransform::TxTranslate);
    if (m_picture.isNull() || m_picture.isDetached() || m_picture.devicePixelRatio() != ratio || !placed) {
        dropPicture();
        makeRoomInPixmapCache(keptKib + kibOf(sourceBoundingRect(Qt::DeviceCoordinates).size() * ratio));
        m_picture = sourcePixmap(Qt::DeviceCoordinates, &m_offset, QGraphicsEffect::NoPad);
        m_transform = transform;
        keptKib += kibOf(m_picture.size());
        ++m_renders;
    }
    const QPointF at =
        QPointF(m_offset) + QPointF(transform.dx() - m_transform.dx(), transform.dy() - m_transform.dy());
    painter->save();
    painter->setWorldTransform(QTransform());
    // One rectangle at a time: under a clip of a single rectangle Qt blends the picture row by
    // row, under a region of several (a child's repaint beside the backdrop's band) span by span.
    const QRegion clip = painter->paintEngine() ? painter->paintEngine()->systemClip() : QRegion();
    if (clip.rectCount() > 1 && !painter->hasClipping()) {
        for (const QRect &rect : clip) {
            painter->setClipRect(
                QRectF(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio, rect.height() / ratio));
            painter->drawPixmap(at, m_picture);
        }
    } else {
        painter->drawPixmap(at, m_picture);
    }
    painter->restore();
}

} // namespace bruneld
