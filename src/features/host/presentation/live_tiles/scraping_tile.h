#pragma once

// The live tile of a scraping action: what the action's web page holds now, one text or a
// rotating set of cards, fetched by its own loop, which starts over when the scraping settings
// change. Only displays; clicks go to the owning tile.

#include "app/cached_painting.h"
#include "features/common/animation/tile_animation.h"
#include "features/common/services/scraping_fetch_loop.h"
#include "features/common/view_models/scraping_view.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "shared/scraping/scraped_media_card.h"

#include <memory>
#include <optional>
#include <vector>

namespace bruneld {

class Picture;

class ScrapingTile final : public LiveTileContent
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds cardRotation = ScrapingFetchLoop::cardRotation;

    ScrapingTile(AppStateScope &scope, QWidget *parent);
    ~ScrapingTile() override;

    LiveTileKind kind() const override { return LiveTileKind::scraping; }
    void setInputs(const LiveTileInputs &inputs) override;

    const ScrapingTileSettings &settings() const { return m_loop.settings(); }
    int cardIndex() const { return m_loop.cardIndex(); }
    bool isLoading() const { return m_loop.isLoading(); }
    bool hasValue() const { return m_loop.hasValue(); }
    QString badgeText() const;
    // What the tile draws now.
    enum class Showing { iconOnly, spinner, card, value, icon };

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct ScrapingTileParts;

    const QString &value() const { return m_loop.value(); }
    const std::vector<ScrapedMediaCard> &cards() const { return m_loop.cards(); }
    const std::optional<QString> &error() const { return m_loop.error(); }
    QString statusText() const;

    bool isFetching() const { return m_loop.isFetching(); }
    bool hasRefreshTimer() const { return m_loop.hasRefreshTimer(); }
    bool hasRotationTimer() const { return m_loop.hasRotationTimer(); }
    Showing showing() const;
    // Whether the active card's picture is shown, or the dark box with the icon in its place.
    bool showsCardPicture() const;

    // Everything the tile shows but a card (whose picture may still be loading): a tile that
    // stays is one blit.
    struct PictureKey
    {
        QSize size;
        bool compact = false;
        QColor accent;
        std::int64_t icon = 0;
        std::string label;
        int showing = 0;
        bool pill = false;
        int refreshSeconds = 0;
        QString value;
        QString status;
        bool error = false;
        double spinner = 0;
        bool operator==(const PictureKey &) const = default;
    };

    void paintTile(QPainter &painter);
    // The card on show, with its picture, for painting and the cross-fade.
    struct CardFace
    {
        ScrapedMediaCard card;
        int index = 0;
        int count = 0;
        std::shared_ptr<Picture> picture;
        QString key;
    };

    void syncCardFace();
    void syncSpinner();

    QRectF panelRect() const;
    QRectF contentRect() const;
    QRectF contentRect(bool withPill) const;
    bool showsPill() const;
    bool showsStatusLine() const;
    void paintCard(QPainter &painter, const QRectF &box, const CardFace &face, double opacity);

    AppStateScope &m_scope;
    LiveTileInputs m_inputs;
    bool m_started = false;

    std::optional<CardFace> m_face;
    std::optional<CardFace> m_previousFace;
    TileAnimation m_cardFade;
    TileAnimation m_spinner;
    ScrapingFetchLoop m_loop;
    CachedPainting<PictureKey> m_picture;
    std::optional<PictureKey> m_lastPicture;
};

} // namespace bruneld
