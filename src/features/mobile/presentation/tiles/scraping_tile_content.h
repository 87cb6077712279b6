#pragma once

// The face of a phone deck tile for a scraping action: the page's text, or its cards turning
// every 4 s, fetched on the phone by its own loop when shown, on the action's period and on each
// tap (the owning tile raises the refresh counter). The loop starts over when the configuration,
// as the phone compares it, changes. Only displays: the owning tile takes every gesture and draws
// the label.

#include "features/common/animation/tile_animation.h"
#include "features/common/services/scraping_fetch_loop.h"
#include "features/mobile/presentation/tiles/synced_image_loader.h"
#include "features/mobile/view_models/phone_scraping_view.h"
#include "features/mobile/view_models/tile_face_layout.h"
#include "shared/payloads/dashboard_records.h"
#include "shared/scraping/scraped_media_card.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace bruneld {

class AppStateScope;

class ScrapingTileContent final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds cardRotation = ScrapingFetchLoop::cardRotation;

    ScrapingTileContent(AppStateScope &scope, SyncedImageLoader &images, QWidget *parent = nullptr);
    ~ScrapingTileContent() override;

    // The first call starts the refresh loop; later ones compare the configuration.
    void setInputs(const ActionButtonPreview &preview, const QColor &accent, int refreshTick);

    int cardIndex() const { return m_loop.cardIndex(); }
    bool isLoading() const { return m_loop.isLoading(); }
    bool hasValue() const { return m_loop.hasValue(); }
    QString badgeText() const;
    enum class Showing { spinner, card, value, icon };

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct ScrapingTileContentParts;

    const QString &value() const { return m_loop.value(); }
    const std::vector<ScrapedMediaCard> &cards() const { return m_loop.cards(); }
    const std::optional<QString> &error() const { return m_loop.error(); }
    QString statusText() const;

    bool hasRefreshTimer() const { return m_loop.hasRefreshTimer(); }
    bool hasRotationTimer() const { return m_loop.hasRotationTimer(); }
    QString positionText() const;
    // The status line's type.
    static QFont statusFont();
    Showing showing() const;
    // Where the pill, the status line and the value or card go now.
    ScrapingFaceLayout faceLayout() const;

    static constexpr std::chrono::milliseconds crossFade{280};

    struct CardFace
    {
        ScrapedMediaCard card;
        int index = 0;
        int count = 0;
        QString key;
    };

    void syncCardFace();
    void syncSpinner();
    const ScrapingTileSettings &settings() const { return m_loop.settings(); }

    QString pillText() const;
    void paintCard(QPainter &painter, const QRectF &box, const CardFace &face, double opacity);
    // The card picture covering the box, once it is loaded; null while it loads or when it fails.
    QImage cardImage(const CardFace &face, const QRectF &box);

    AppStateScope &m_scope;
    SyncedImageLoader &m_images;
    ActionButtonPreview m_preview;
    QColor m_accent;
    PhoneScrapingConfig m_config;
    int m_refreshTick = 0;
    bool m_started = false;

    std::optional<CardFace> m_face;
    std::optional<CardFace> m_previousFace;
    TileAnimation m_cardFade;
    TileAnimation m_spinner;
    ScrapingFetchLoop m_loop;
};

} // namespace bruneld
