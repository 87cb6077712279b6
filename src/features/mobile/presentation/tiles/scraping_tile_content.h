#pragma once

// The face of a phone deck tile for a scraping action: the page's text, or its cards turning
// every 4 s, fetched on the phone when shown, on the action's period and on each tap (the
// owning tile raises the refresh counter). Never two fetches at a time; a result for a
// configuration that is no longer current is dropped and the current one fetched as soon as it
// is in. Only displays: the owning tile takes every gesture and draws the label.

#include "shared/tile_animation.h"
#include "features/mobile/presentation/deck/synced_image_loader.h"
#include "features/mobile/view_models/phone_scraping_view.h"
#include "shared/dashboard_records.h"
#include "shared/scraped_media_card.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace bruneld {

class AppStateScope;
class TimerHandle;

class ScrapingTileContent final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds cardRotation{4};
    static constexpr std::chrono::milliseconds crossFade{280};

    ScrapingTileContent(AppStateScope &scope, SyncedImageLoader &images, QWidget *parent = nullptr);
    ~ScrapingTileContent() override;

    // The first call starts the refresh loop; later ones compare the configuration.
    void setInputs(const ActionButtonPreview &preview, const QColor &accent, int refreshTick);

    const QString &value() const { return m_value; }
    const std::vector<ScrapedMediaCard> &cards() const { return m_cards; }
    int cardIndex() const { return m_cardIndex; }
    const std::optional<QString> &error() const { return m_error; }
    bool isLoading() const { return m_loading; }
    bool hasValue() const;
    bool hasRefreshTimer() const { return m_refreshTimer != nullptr; }
    bool hasRotationTimer() const { return m_rotationTimer != nullptr; }
    QString statusText() const;
    QString badgeText() const;
    QString positionText() const;
    enum class Showing { spinner, card, value, icon };
    // The status line's type.
    static QFont statusFont();
    Showing showing() const;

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
    struct CardFace
    {
        ScrapedMediaCard card;
        int index = 0;
        int count = 0;
        QString key;
    };

    static QCoro::Task<void> fetch(QPointer<ScrapingTileContent> content, int generation,
                                   ScrapingTileSettings settings);

    void restartRefreshLoop();
    void refreshContent();
    void finishFetch(int generation, Outcome outcome);
    void restartCardRotation();
    void syncCardFace();
    void syncSpinner();
    const ScrapedMediaCard *activeCard() const;
    QString pick(const TileText &text) const;

    QRectF contentRect() const;
    void paintCard(QPainter &painter, const QRectF &box, const CardFace &face, double opacity);
    // The card picture covering the box, once it is loaded; null while it loads or when it fails.
    QImage cardImage(const CardFace &face, const QRectF &box);

    AppStateScope &m_scope;
    SyncedImageLoader &m_images;
    ActionButtonPreview m_preview;
    QColor m_accent;
    PhoneScrapingConfig m_config;
    ScrapingTileSettings m_settings;
    int m_refreshTick = 0;
    bool m_started = false;

    std::unique_ptr<TimerHandle> m_refreshTimer;
    std::unique_ptr<TimerHandle> m_rotationTimer;
    QString m_value;
    std::vector<ScrapedMediaCard> m_cards;
    int m_cardIndex = 0;
    std::optional<QString> m_error;
    bool m_hasLastUpdate = false;
    bool m_loading = false; // what the face shows

    // Each restart of the loop is a new generation; a fetch belongs to the one it began in.
    int m_generation = 0;
    int m_fetchGeneration = 0;
    bool m_fetching = false; // a fetch is in flight, whichever generation

    std::optional<CardFace> m_face;
    std::optional<CardFace> m_previousFace;
    TileAnimation m_cardFade;
    TileAnimation m_spinner;
};

} // namespace bruneld
