#pragma once

// The icon of an action as every host tile and card draws it: its picture (web or file; tinted
// to the tile colour where the tint rule says so), else its Rive file, else its Material icon.
// A picture that cannot be loaded and a Rive file that cannot be played show the Material icon.
//
// A tile icon paints into any rectangle; tiles that show the same look share one (shared()).
// Animated pictures and Rive files ask for their next frame only after they were painted.

#include "features/common/presentation/rive_file_view.h"
#include "features/host/presentation/tiles/picture_cache.h"
#include "features/host/presentation/tiles/tile_look.h"

#include <QBuffer>
#include <QMovie>
#include <QObject>
#include <QTimer>

#include <memory>

namespace bruneld {

class TileIcon final : public QObject
{
    Q_OBJECT

public:
    explicit TileIcon(TileIconLook look, PictureCache &pictures = PictureCache::forRun(),
                      const RiveDecoderFactory &riveDecoders = {});
    ~TileIcon() override;

    // One icon per look for the run's cache, while anyone holds it.
    static std::shared_ptr<TileIcon> shared(const ActionDefinition &action);

    const TileIconLook &look() const { return m_look; }
    // What a paint shows now.
    enum class Showing { nothing, picture, rive, materialIcon };
    Showing showing() const;

    void paint(QPainter &painter, const QRectF &box, const QColor &color);

Q_SIGNALS:
    void repaintNeeded();

private:
    void paintPicture(QPainter &painter, const QRectF &box, const QColor &color);
    void paintFallback(QPainter &painter, const QRectF &box, const QColor &color) const;
    void startMovie();

    TileIconLook m_look;
    std::shared_ptr<Picture> m_picture;
    std::unique_ptr<RiveFileLoad> m_rive;

    // Animated pictures: a player over the cached bytes, one frame scaled and tinted at a time.
    QBuffer m_movieBytes;
    std::unique_ptr<QMovie> m_movie;
    QTimer m_nextFrame;

    QImage m_frame;       // what the last paint drew
    QSize m_frameSize;    // its box in device pixels
    QRgb m_frameTint = 0; // its tint colour, when tinted
    bool m_frameStale = true;
};

} // namespace bruneld
