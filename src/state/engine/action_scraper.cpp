/*
 * Implements the scraper interface over the shared scraping functions, passing the same settings
 * to text and card fetches.
 */
#include "state/engine/action_scraper.h"

#include "platform/memory_release.h"
#include "shared/scraping/scraping.h"

namespace bruneld {

namespace {

class WebActionScraper final : public ActionScraper
{
public:
    // The strings are taken by value so that the coroutine owns them: a caller's temporaries may
    // be gone while the fetch is suspended.
    QCoro::Task<std::optional<std::string>> fetchText(std::string url, std::string selector) override
    {
        co_return co_await fetchScrapedText(std::move(url), std::move(selector), m_settings);
    }
    QCoro::Task<std::vector<ScrapedMediaCard>> fetchCards(std::string url, std::string selector,
                                                          std::string itemSelector) override
    {
        co_return co_await fetchScrapedCards(std::move(url), std::move(selector), std::move(itemSelector), m_settings);
    }

private:
    const ScrapingSettings m_settings{.limits = {}, .releaseFreedMemory = &releaseFreedMemory};
};

} // namespace

std::unique_ptr<ActionScraper> ActionScraper::web()
{
    return std::make_unique<WebActionScraper>();
}

} // namespace bruneld
