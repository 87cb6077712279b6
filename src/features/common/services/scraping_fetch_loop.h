#pragma once

// The fetching side of a scraping tile, shared by the host's and the phone's: it fetches the
// page (never two fetches at a time), refreshes on the action's period, turns to the next card
// every 4 s and starts over when asked. A result that comes back for a generation no longer
// current is dropped, and the fetch for the current one starts as soon as it is in. It owns no
// widget; the owner repaints when told that something changed.

#include "domain/epoch_time.h"
#include "features/common/view_models/scraping_view.h"
#include "shared/scraping/scraped_media_card.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class AppStateScope;
class TimerHandle;

class ScrapingFetchLoop
{
public:
    static constexpr std::chrono::seconds cardRotation{4};

    struct Options
    {
        std::string component; // the log's component name
        bool logsFailures = false;
        // Asked at each timer tick: a tile that is not on screen pauses instead of fetching.
        std::function<bool()> onScreen{};
    };

    ScrapingFetchLoop(AppStateScope &scope, Options options, std::function<void()> changed);
    ~ScrapingFetchLoop();
    ScrapingFetchLoop(const ScrapingFetchLoop &) = delete;
    ScrapingFetchLoop &operator=(const ScrapingFetchLoop &) = delete;

    // Takes effect for the next fetch; restart() starts a new generation with them.
    void setSettings(const ScrapingTileSettings &settings) { m_settings = settings; }
    void restart();
    void refresh();
    // While paused no timer runs and restart() fetches nothing; resuming fetches at once when a
    // refresh fell due meanwhile and arms the timers again.
    void setPaused(bool paused);

    const ScrapingTileSettings &settings() const { return m_settings; }
    const QString &value() const { return m_value; }
    const std::vector<ScrapedMediaCard> &cards() const { return m_cards; }
    int cardIndex() const { return m_cardIndex; }
    const std::optional<QString> &error() const { return m_error; }
    bool isLoading() const { return m_loading; }
    bool isFetching() const { return m_fetching; }
    bool hasLastUpdate() const { return m_hasLastUpdate; }
    bool hasValue() const;
    bool hasRefreshTimer() const { return m_refresh != nullptr; }
    bool hasRotationTimer() const { return m_rotation != nullptr; }
    const ScrapedMediaCard *activeCard() const;

private:
    struct Outcome
    {
        bool failed = false;
        std::optional<std::string> text;
        std::vector<ScrapedMediaCard> cards;
    };

    static QCoro::Task<void> fetch(std::weak_ptr<ScrapingFetchLoop *> loop, int generation,
                                   ScrapingTileSettings settings, Options options);

    void finishFetch(int generation, Outcome outcome);
    void restartCardRotation();
    void armRefreshTimer();
    void tick();
    void setError(const TileText &text);

    AppStateScope &m_scope;
    Options m_options;
    std::function<void()> m_changed;
    // Cleared with the loop, so a fetch still out drops its result.
    std::shared_ptr<ScrapingFetchLoop *> m_self;
    ScrapingTileSettings m_settings;

    std::unique_ptr<TimerHandle> m_refresh;
    std::unique_ptr<TimerHandle> m_rotation;
    QString m_value;
    std::vector<ScrapedMediaCard> m_cards;
    int m_cardIndex = 0;
    std::optional<QString> m_error;
    bool m_hasLastUpdate = false;
    bool m_loading = false; // what the status shows
    bool m_paused = false;
    std::optional<TimePoint> m_lastFetchAt; // of the current generation

    // Settings generations: each restart is a new one; a fetch belongs to the one it began in.
    int m_generation = 0;
    int m_fetchGeneration = 0;
    bool m_fetching = false; // a fetch is in flight, whichever generation
};

} // namespace bruneld
