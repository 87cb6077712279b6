#pragma once

// The live tile of an LCD ticker action: the stored text scrolling in a dark panel, the label
// under it where there is room. Only displays; clicks go to the owning tile. The host fetches
// nothing for it.

#include "features/host/presentation/live_tiles/desktop_ticker_marquee.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "features/host/view_models/desktop_lcd_ticker.h"

#include <memory>

namespace bruneld {

class TimerHandle;

class TickerTile final : public LiveTileContent
{
    Q_OBJECT

public:
    TickerTile(AppStateScope &scope, QWidget *parent);
    ~TickerTile() override;

    LiveTileKind kind() const override { return LiveTileKind::lcdTicker; }
    void setInputs(const LiveTileInputs &inputs) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct TickerTileParts;

    const DesktopTickerMarquee &marquee() const { return m_marquee; }
    QRectF panelRect() const;
    bool isScrolling() const { return m_frames != nullptr; }

    bool showsLabel() const;
    double rowHeight() const;
    QRectF rowRect() const; // the panel less its padding: what the scrolling changes
    QRectF labelRect() const;
    void relayout();
    void updateFrames();

    AppStateScope &m_scope;
    LiveTileInputs m_inputs;
    DesktopLcdTicker m_ticker;
    DesktopTickerMarquee m_marquee;
    std::unique_ptr<TimerHandle> m_frames;
    // Measured once per layout: the frames repaint the row thirty times a second.
    double m_labelHeight = 0;
    QString m_shownLabel;
};

} // namespace bruneld
