#pragma once

// Web scraping: one text, or a short list of media cards, taken from a web page. Every call
// fetches the page anew; nothing is cached and calls are independent. The page is parsed,
// matched and read on a worker, never on the calling thread.

#include "shared/scraping/http_fetch.h"
#include "shared/scraping/scraped_media_card.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bruneld {

struct ScrapingSettings
{
    // Scheme and host of the quote service asked for prices of quote pages.
    QUrl quoteService{QStringLiteral("https://query1.finance.yahoo.com")};
    HttpFetchLimits limits;
    // Called on the worker once a large page and its tree are freed, to hand their memory back
    // to the system; none keeps it in the allocator.
    void (*releaseFreedMemory)() = nullptr;
};

// The request failed (network, time limit, body cap), a selector is invalid, or the quote
// service answered with something that is not JSON. Callers show their own failure text.
class ScrapingError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The price a quote service's answer gives for a quote page's symbol: the first result's
// regularMarketPrice, bid or ask as a number, else its regularMarketPrice as text. nullopt when
// the answer holds none; ScrapingError when it is no JSON.
std::optional<std::string> quoteAnswerPrice(const QByteArray &body, const std::string &symbol);

// The normalised text of the first element matching the selector; on a quote page whose
// element has no text, the last price from the quote service. nullopt when there is nothing:
// empty address or selector, no page (not http(s), status other than 200), no match, no price.
// Throws ScrapingError.
// No default for the settings (docs/coroutines.md).
QCoro::Task<std::optional<std::string>> fetchScrapedText(std::string url, std::string selector,
                                                         ScrapingSettings settings);

// At most 12 cards in page order without duplicates; empty when the page cannot be had or
// nothing qualifies. Both selectors may be raw (they are normalised here). Throws ScrapingError.
QCoro::Task<std::vector<ScrapedMediaCard>> fetchScrapedCards(std::string url, std::string containerSelector,
                                                             std::string itemSelector, ScrapingSettings settings);

} // namespace bruneld
