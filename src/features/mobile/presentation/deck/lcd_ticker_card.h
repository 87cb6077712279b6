#pragma once

// The LCD ticker tile of the phone deck: one line scrolling in a black screen with the label
// under it. The line is a fixed text, the user's quote line or feed headlines, fetched again every
// "refreshMinutes". It takes taps only, so the deck's swipes work across it: a tap runs the
// ticker's action (or its "tapActionId") on the host, a tap on a headline with a web link opens
// that link on the phone instead.

#include "app/cached_painting.h"
#include "domain/epoch_time.h"
#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/presentation/deck/pointer_drag.h"
#include "features/mobile/services/lcd_ticker_fetch.h"
#include "features/mobile/view_models/tile_face_layout.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace bruneld {

class TickerMarquee;
class TimerHandle;

class LcdTickerCard final : public DeckTileView
{
    Q_OBJECT

public:
    LcdTickerCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~LcdTickerCard() override;

    void setPreview(const ActionButtonPreview &preview) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct LcdTickerCardParts;

    QColor accent() const;

    // What scrolls now: the last refresh's text, or the fallback while it has none.
    QString shownText() const;
    bool hasRefreshTimer() const { return m_refreshTimer != nullptr; }
    // Where the screen, the scrolling text and the label go in this tile now.
    TickerFaceLayout faceLayout() const;

    static QCoro::Task<void> fetchMarket(QPointer<LcdTickerCard> card, int generation, MarketDataAccess access,
                                         LcdTickerSettings settings);
    static QCoro::Task<void> fetchFeeds(QPointer<LcdTickerCard> card, int generation, LcdTickerSettings settings);

    void refreshContent();
    void armRefreshTimer(std::chrono::milliseconds delay, bool periodic);
    void pauseRefreshes();
    void finishRefresh(int generation, const LcdTickerSettings &settings, QString text,
                       std::optional<std::vector<FeedItem>> items);
    QString fallbackText() const;
    void syncMarquee();
    void handleTap();
    void openLink(const QString &url);
    void placeMarquee();
    void paintFace(QPainter &painter) const;

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
    bool m_hasPreview = false;
    std::string m_payloadText;
    TickerMarquee *m_marquee = nullptr;
    // Everything the face shows besides the marquee; the size is the picture's own.
    struct PictureKey
    {
        QRgb accent = 0;
        std::string label;
        bool disabled = false;
        bool operator==(const PictureKey &) const = default;
    };
    CachedPainting<PictureKey> m_picture;

    std::unique_ptr<TimerHandle> m_refreshTimer;
    // Off screen the timer is gone; the refresh that fell due meanwhile runs on the way back.
    bool m_paused = false;
    std::optional<TimePoint> m_lastRefreshAt;
    QString m_displayText;
    std::vector<FeedItem> m_feedItems;
    // Each refresh takes the next number; only the newest may set the text or arm the timer.
    int m_generation = 0;

    // A tap is a press and release on the tile without a drag; the deck sees the same pointer.
    PointerDrag m_tap;
    bool m_tracking = false;
};

} // namespace bruneld
