/*
 * Keeps a scraped text or a list of cards up to date on a periodic timer and steps through the
 * cards on a second one. Each restart begins a new generation; refresh starts a detached fetch
 * that carries its generation, and finishFetch drops a result whose generation has passed. Only
 * one fetch is out at a time. Pausing stops both timers but not a fetch under way, and the changed
 * callback tells the owner when there is something new to show.
 */
#include "features/common/services/scraping_fetch_loop.h"

#include "app/app_strings.h"
#include "domain/json_values.h"
#include "platform/memory_release.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "shared/scraping/scraping.h"
#include "state/app_state_scope.h"

namespace bruneld {

// m_self holds the loop's own address and goes when the loop does. Fetches get only a weak pointer
// to it, which is how they learn that the loop is gone.
ScrapingFetchLoop::ScrapingFetchLoop(AppStateScope &scope, Options options, std::function<void()> changed)
    : m_scope(scope)
    , m_options(std::move(options))
    , m_changed(std::move(changed))
    , m_self(std::make_shared<ScrapingFetchLoop *>(this))
{
}

ScrapingFetchLoop::~ScrapingFetchLoop() = default;

bool ScrapingFetchLoop::hasValue() const
{
    return m_settings.showsCards ? !m_cards.empty() : !m_value.trimmed().isEmpty();
}

const ScrapedMediaCard *ScrapingFetchLoop::activeCard() const
{
    if (m_cards.empty())
        return nullptr;
    // The pointer leads into m_cards and is good only until the cards are next replaced or
    // cleared.
    return &m_cards[std::size_t(m_cardIndex) % m_cards.size()];
}

void ScrapingFetchLoop::restart()
{
    m_refresh.reset();
    m_rotation.reset();
    // Makes any fetch still out stale. Clearing the last fetch time as well makes a paused loop
    // fetch as soon as it resumes.
    ++m_generation;
    m_lastFetchAt.reset();
    if (m_settings.isConfigured()) {
        if (m_paused) {
            m_changed();
            return; // fetched when resumed
        }
        refresh();
        armRefreshTimer();
    } else {
        // Only settings that are not configured wipe what is shown. Otherwise the old value stays
        // until the new fetch delivers.
        m_value.clear();
        m_cards.clear();
        m_cardIndex = 0;
        m_error.reset();
        m_hasLastUpdate = false;
        m_loading = false;
    }
    m_changed();
}

void ScrapingFetchLoop::armRefreshTimer()
{
    m_refresh.reset();
    // With a period of zero or less there is no timer, and the value is fetched only on a restart
    // or a first resume.
    if (m_settings.refreshSeconds > 0)
        m_refresh = m_scope.timers().periodic(std::chrono::seconds(m_settings.refreshSeconds), [this] { tick(); });
}

void ScrapingFetchLoop::tick()
{
    // Going off screen pauses the whole loop instead of skipping one fetch, so no timer runs until
    // setPaused(false) is called.
    if (m_options.onScreen && !m_options.onScreen()) {
        setPaused(true);
        return;
    }
    refresh();
}

void ScrapingFetchLoop::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        m_refresh.reset();
        m_rotation.reset();
        return;
    }
    if (!m_settings.isConfigured())
        return;
    // Never fetched in this generation, or a period went by unseen: fetch now.
    const bool due = !m_lastFetchAt
                     || (m_settings.refreshSeconds > 0
                         && m_scope.timers().now() - *m_lastFetchAt >= std::chrono::seconds(m_settings.refreshSeconds));
    if (due)
        refresh();
    // Starts a full period, not the rest of the old one: with 60 s and a last fetch 45 s ago,
    // nothing is fetched now and the next fetch comes 60 s from here.
    armRefreshTimer();
    restartCardRotation();
}

void ScrapingFetchLoop::refresh()
{
    if (!m_settings.isConfigured())
        return;
    if (m_fetching) {
        // Never two at a time. A fetch for older settings is still out: its result will be
        // dropped and this generation's fetch starts when it is in.
        if (m_fetchGeneration != m_generation && !m_loading) {
            // Shows the new settings as loading although their fetch has yet to start. The check
            // on m_loading keeps repeated calls from notifying again.
            m_loading = true;
            m_error.reset();
            m_changed();
        }
        return;
    }
    // All of this is set before the task starts, since the coroutine may run at once. The time
    // noted is that of the start, so a failed fetch also waits for the next period.
    m_fetching = true;
    m_lastFetchAt = m_scope.timers().now();
    m_fetchGeneration = m_generation;
    m_loading = true;
    m_error.reset();
    m_changed();
    startDetached(fetch(m_self, m_generation, m_settings, m_options), m_options.component);
}

// Everything is taken by value because the coroutine outlives the call that started it, and
// references could dangle after the first co_await. Failures of any kind end up in the outcome, so
// finishFetch still runs and frees the loop for the next fetch.
QCoro::Task<void> ScrapingFetchLoop::fetch(std::weak_ptr<ScrapingFetchLoop *> loop, int generation,
                                           ScrapingTileSettings settings, Options options)
{
    Outcome outcome;
    const ScrapingSettings scraping{.limits = {}, .releaseFreedMemory = &releaseFreedMemory};
    try {
        if (settings.showsCards)
            outcome.cards =
                co_await fetchScrapedCards(settings.url, settings.selector, settings.itemSelector, scraping);
        else
            outcome.text = co_await fetchScrapedText(settings.url, settings.selector, scraping);
    } catch (const std::exception &error) {
        outcome.failed = true;
        if (options.logsFailures)
            logLine(options.component, std::string("Scraping preview update failed: ") + error.what());
    } catch (...) {
        outcome.failed = true;
        if (options.logsFailures)
            logLine(options.component, "Scraping preview update failed");
    }
    // The tile may be gone: its result is dropped then.
    if (const std::shared_ptr<ScrapingFetchLoop *> alive = loop.lock())
        (*alive)->finishFetch(generation, std::move(outcome));
}

void ScrapingFetchLoop::finishFetch(int generation, Outcome outcome)
{
    // Must come before the refresh below, which would otherwise return early and leave the new
    // settings unfetched.
    m_fetching = false;
    if (generation != m_generation) {
        // For settings that are no longer current: dropped.
        refresh();
        return;
    }
    if (outcome.failed) {
        // A failed update keeps the earlier value and cards and only adds the error.
        setError(scrapingUpdateFailed);
    } else if (m_settings.showsCards) {
        if (!outcome.cards.empty()) {
            m_cards = std::move(outcome.cards);
            // Keeps the place in the rotation where it can: index 4 with 3 new cards becomes 1.
            m_cardIndex = m_cardIndex % int(m_cards.size());
            m_value = QString::fromStdString(m_cards.front().title);
            m_hasLastUpdate = true;
            m_error.reset();
        } else {
            // An empty card list clears the old cards, whereas an empty text further down leaves
            // the old value standing beside its error.
            m_cards.clear();
            m_value.clear();
            m_cardIndex = 0;
            setError(scrapingNoCardsFound);
        }
    } else {
        const std::string text = outcome.text ? trimmed(*outcome.text) : std::string();
        if (!text.empty()) {
            m_value = QString::fromStdString(text);
            m_cards.clear();
            m_hasLastUpdate = true;
            m_error.reset();
        } else {
            setError(scrapingElementNotFound);
        }
    }
    m_loading = false;
    // After a failure the cards are unchanged, so a running rotation keeps its rhythm.
    if (!outcome.failed && m_settings.showsCards && !m_paused)
        restartCardRotation();
    m_changed();
}

void ScrapingFetchLoop::setError(const TileText &text)
{
    m_error = pickText(m_scope, text.english, text.japanese);
}

void ScrapingFetchLoop::restartCardRotation()
{
    // Dropped before the checks, so a list that shrank to one card also stops rotating.
    m_rotation.reset();
    if (!m_settings.showsCards || m_cards.size() < 2 || m_paused)
        return;
    m_rotation = m_scope.timers().periodic(cardRotation, [this] {
        // Guards the modulo below, which would divide by zero on an empty list. Three cards run 0,
        // 1, 2, 0.
        if (m_cards.size() < 2)
            return;
        m_cardIndex = (m_cardIndex + 1) % int(m_cards.size());
        m_changed();
    });
}

} // namespace bruneld
