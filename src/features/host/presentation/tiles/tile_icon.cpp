/*
 * Paints a tile's icon from one of three sources: a cached picture, which may be animated, a Rive
 * file, or a Material icon that also stands in when either of the others fails. The constructor
 * starts the load, and repaintNeeded tells the tiles when there is something new to draw. Each
 * paint asks showing() what the sources can deliver at that moment. Animation is driven by
 * painting: a paint arms a one-shot timer, the timer advances the movie and requests a repaint, so
 * an icon nobody paints stops advancing. TileIcon::shared hands the same icon to all tiles with an
 * equal look, so they also share the prepared frame and the animation position.
 */
#include "features/host/presentation/tiles/tile_icon.h"

#include "features/common/painters/material_icon_painter.h"
#include "shared/media/material_icons.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int shortestFrameMs = 20; // GIFs that ask for 0 or 10 ms play at the usual browser pace

} // namespace

TileIcon::TileIcon(TileIconLook look, PictureCache &pictures, const RiveDecoderFactory &riveDecoders)
    : m_look(std::move(look))
{
    m_nextFrame.setSingleShot(true);
    connect(&m_nextFrame, &QTimer::timeout, this, [this] {
        if (!m_movie)
            return;
        // A failed step forward usually means the last frame was reached, so the movie is rewound
        // to frame 0, which makes it loop whatever repeat count the file asks for.
        if (!m_movie->jumpToNextFrame() && !m_movie->jumpToFrame(0))
            m_movie.reset(); // the rest of the file is broken: keep the frame shown
        m_frameStale = true;
        Q_EMIT repaintNeeded();
    });

    switch (m_look.source) {
    case TileIconLook::Source::picture:
        m_picture = pictures.acquire(m_look.address);
        // A picture that has already loaded or failed will not emit finished again, so it is
        // handled directly; waiting for the signal would leave an animation unstarted.
        if (m_picture->state() == Picture::State::loading) {
            connect(m_picture.get(), &Picture::finished, this, [this] {
                startMovie();
                m_frameStale = true;
                Q_EMIT repaintNeeded();
            });
        } else {
            startMovie();
        }
        break;
    case TileIconLook::Source::rive:
        m_rive = std::make_unique<RiveFileLoad>(m_look.address, riveDecoders);
        connect(m_rive.get(), &RiveFileLoad::repaintNeeded, this, &TileIcon::repaintNeeded);
        break;
    case TileIconLook::Source::materialIcon:
        break;
    }
}

TileIcon::~TileIcon()
{
    m_nextFrame.stop();
    m_movie.reset(); // before the bytes it reads
}

std::shared_ptr<TileIcon> TileIcon::shared(const ActionDefinition &action)
{
    // Holds weak references, so an icon lives only as long as some tile owns it. The map has no
    // lock and relies on callers staying on one thread.
    static QHash<QString, std::weak_ptr<TileIcon>> icons;
    const TileIconLook look = TileIconLook::of(action);
    const QString key = look.key();
    if (auto found = icons.value(key).lock())
        return found;
    // Clears out dead entries before adding another. Icons still in use stay, so the map may grow
    // past 512.
    if (icons.size() > 512)
        icons.removeIf([](const auto &entry) { return entry.value().expired(); });
    auto icon = std::make_shared<TileIcon>(look);
    icons.insert(key, icon);
    return icon;
}

TileIcon::Showing TileIcon::showing() const
{
    switch (m_look.source) {
    case TileIconLook::Source::picture:
        switch (m_picture->state()) {
        case Picture::State::loading:
            return Showing::nothing;
        case Picture::State::ready:
            return Showing::picture;
        case Picture::State::failed:
            return Showing::materialIcon;
        }
        break;
    case TileIconLook::Source::rive:
        // A Rive file that is still loading also counts as rive; its own paint receives the
        // fallback drawing as a callback.
        return m_rive->phase() == RiveFileLoad::Phase::failed ? Showing::materialIcon : Showing::rive;
    case TileIconLook::Source::materialIcon:
        break;
    }
    return Showing::materialIcon;
}

// Does nothing for stills, failed pictures or a movie already running, so both the constructor and
// the finished slot can call it without checking.
void TileIcon::startMovie()
{
    if (m_movie || !m_picture || m_picture->state() != Picture::State::ready || !m_picture->isAnimated())
        return;
    m_movieBytes.setData(m_picture->animationBytes());
    m_movieBytes.open(QIODevice::ReadOnly);
    m_movie = std::make_unique<QMovie>(&m_movieBytes);
    // Frames are decoded as they are needed instead of being retained, so memory does not grow
    // with the length of the animation.
    m_movie->setCacheMode(QMovie::CacheNone);
    if (!m_movie->isValid() || !m_movie->jumpToFrame(0))
        m_movie.reset(); // the still first frame stays
}

void TileIcon::paint(QPainter &painter, const QRectF &box, const QColor &color)
{
    switch (showing()) {
    case Showing::nothing:
        return; // a web picture on its way: the box stays empty
    case Showing::picture:
        paintPicture(painter, box, color);
        return;
    case Showing::rive:
        m_rive->paint(
            painter, box, [this, color](QPainter &p, const QRectF &b) { paintFallback(p, b, color); }, color);
        return;
    case Showing::materialIcon:
        paintFallback(painter, box, color);
        return;
    }
}

void TileIcon::paintPicture(QPainter &painter, const QRectF &box, const QColor &color)
{
    // The frame is prepared in device pixels to stay sharp: a 40 by 40 box at ratio 2 needs 80 by
    // 80 pixels.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // Without tinting the key stays 0, so a change of tile colour does not force the frame to be
    // rebuilt.
    const QRgb tint = m_look.tint ? color.rgba() : 0;
    // The prepared frame is reused until the movie advances, the picture arrives, or the size or
    // tint differs. Tiles of different sizes sharing this icon therefore replace each other's
    // frame.
    if (m_frameStale || pixels != m_frameSize || tint != m_frameTint) {
        QImage frame = m_movie ? m_movie->currentImage().scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : m_picture->fittedInto(pixels);
        if (m_look.tint && !frame.isNull()) {
            // Source-in: every pixel keeps its opacity and takes the tile colour.
            frame = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tinter(&frame);
            tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tinter.fillRect(frame.rect(), color);
        }
        m_frame = frame;
        m_frameSize = pixels;
        m_frameTint = tint;
        m_frameStale = false;
    }
    // Back to logical units and centred, since the aspect ratio may leave part of the box empty:
    // an 80 by 40 frame at ratio 2 covers 40 by 20, starting 20 left of and 10 above the centre.
    const QSizeF shown = QSizeF(m_frame.size()) / ratio;
    painter.drawImage(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), m_frame);
    // Several tiles may paint the same icon within one frame; the check keeps later paints from
    // restarting the delay and slowing the animation.
    if (m_movie && !m_nextFrame.isActive())
        m_nextFrame.start(std::max(m_movie->nextFrameDelay(), shortestFrameMs));
}

void TileIcon::paintFallback(QPainter &painter, const QRectF &box, const QColor &color) const
{
    paintMaterialIcon(painter, box, materialIconForCodePoint(m_look.codePoint), color);
}

} // namespace bruneld
