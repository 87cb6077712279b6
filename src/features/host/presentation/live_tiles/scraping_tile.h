#pragma once

// The live tile of a scraping action: what the action's web page holds now, one text or a
// rotating set of cards. It fetches by itself (never two fetches at a time), refreshes on the
// action's period, turns to the next card every 4 s and starts over when the scraping settings
// change. A result that comes back for settings no longer current is dropped, and the fetch for
// the current ones starts as soon as it is in. Only displays; clicks go to the owning tile.

#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "shared/tile_animation.h"
#include "features/host/view_models/desktop_scraping_view.h"
#include "shared/scraped_media_card.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace bruneld {

class Picture;
class TimerHandle;

class ScrapingTile final : public LiveTileContent
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds cardRotation{4};

    ScrapingTile(AppStateScope &scope, QWidget *parent);
    ~ScrapingTile() override;

    LiveTileKind kind() const override { return LiveTileKind::scraping; }
    void setInputs(const LiveTileInputs &inputs) override;

    const ScrapingTileSettings &settings() const { return m_settings; }
    const QString &value() const { return m_value; }
    const std::vector<ScrapedMediaCard> &cards() const { return m_cards; }
    int cardIndex() const { return m_cardIndex; }
    const std::optional<QString> &error() const { return m_error; }
    bool isLoading() const { return m_loading; }
    bool isFetching() const { return m_fetching; }
    bool hasValue() const;
    bool hasRefreshTimer() const { return m_refresh != nullptr; }
    bool hasRotationTimer() const { return m_rotation != nullptr; }
    QString statusText() const;
    QString counterText() const;
    QString badgeText() const;
    // What the tile draws now.
    enum class Showing { iconOnly, spinner, card, value, icon };
    Showing showing() const;
    // Whether the active card's picture is shown, or the dark box with the icon in its place.
    bool showsCardPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Outcome
    {
        bool failed = false;
        std::optional<std::string> text;
        std::vector<ScrapedMediaCard> cards;
    };
    // The card on show, with its picture, for painting and the cross-fade.
    struct CardFace
    {
        ScrapedMediaCard card;
        int index = 0;
        int count = 0;
        std::shared_ptr<Picture> picture;
        QString key;
    };

    static QCoro::Task<void> fetch(QPointer<ScrapingTile> tile, int generation, ScrapingTileSettings settings);

    void restartRefreshLoop();
    void refreshContent();
    void finishFetch(int generation, Outcome outcome);
    void restartCardRotation();
    void setError(const TileText &text);
    void syncCardFace();
    void syncSpinner();
    const ScrapedMediaCard *activeCard() const;

    QRectF panelRect() const;
    QRectF contentRect() const;
    QRectF contentRect(bool withPill) const;
    bool showsPill() const;
    bool showsStatusLine() const;
    void paintCard(QPainter &painter, const QRectF &box, const CardFace &face, double opacity);

    AppStateScope &m_scope;
    LiveTileInputs m_inputs;
    ScrapingTileSettings m_settings;
    bool m_started = false;

    std::unique_ptr<TimerHandle> m_refresh;
    std::unique_ptr<TimerHandle> m_rotation;
    QString m_value;
    std::vector<ScrapedMediaCard> m_cards;
    int m_cardIndex = 0;
    std::optional<QString> m_error;
    bool m_loading = false; // what the status shows

    // Settings generations: each restart is a new one; a fetch belongs to the one it began in.
    int m_generation = 0;
    int m_fetchGeneration = 0;
    bool m_fetching = false; // a fetch is in flight, whichever generation

    std::optional<CardFace> m_face;
    std::optional<CardFace> m_previousFace;
    TileAnimation m_cardFade;
    TileAnimation m_spinner;
};

} // namespace bruneld
