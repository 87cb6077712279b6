#pragma once

// The live tile of a timer action: a ring filling as the countdown runs, the time left in a
// dark disc, a status chip and the label. Only displays; clicks go to the owning tile. The
// owner hands it the payload merged with the running timer's values on every refresh.

#include "app/cached_painting.h"
#include "features/common/animation/tile_animation.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "features/host/view_models/desktop_timer_view.h"

namespace bruneld {

class TimerTile final : public LiveTileContent
{
    Q_OBJECT

public:
    TimerTile(AppStateScope &scope, QWidget *parent);

    LiveTileKind kind() const override { return LiveTileKind::timer; }
    void setInputs(const LiveTileInputs &inputs) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct TimerTileParts;

    const DesktopTimerView &view() const { return m_view; }
    QString statusText() const;
    QColor colour() const;

    double shownProgress() const { return m_arc.value(); }
    // The size the content takes before it is scaled down to fit.
    QSizeF naturalSize() const;
    // Where the ring, its glow and the time left are drawn: all a running second changes.
    QRectF ringRect() const;

    struct RingKey
    {
        QColor colour;
        double glow = 0;
        double ring = 0;
        double stroke = 0;
        QPointF centre;
        bool operator==(const RingKey &) const = default;
    };

    // Everything the tile shows: a timer that is not moving is one blit.
    struct PictureKey
    {
        QSize size;
        bool compact = false;
        QColor colour;
        double ring = 0;
        double glow = 0;
        double arc = 0;
        double fade = 0;
        QString previousCountdown;
        QString countdown;
        QString caption;
        QString status;
        std::string label;
        bool operator==(const PictureKey &) const = default;
    };

    void paintTile(QPainter &painter);
    void setPaused(bool paused);

    AppStateScope &m_scope;
    LiveTileInputs m_inputs;
    DesktopTimerView m_view;
    bool m_hasView = false;
    QString m_previousCountdown;
    QColor m_fromColour;
    QColor m_toColour;
    TileAnimation m_arc;
    TileAnimation m_numberFade;
    TileAnimation m_glow;
    TileAnimation m_diameter;
    TileAnimation m_colourMix;
    CachedPainting<RingKey> m_ringPicture;
    SettledPainting<PictureKey> m_picture;
};

} // namespace bruneld
