#pragma once

// The heuristics that turn an arbitrary parsed page into media cards, and the text
// normalising all scraping shares. Synchronous; the fetching lives in shared/scraping.

#include "shared/scraping/scraped_media_card.h"

#include <QUrl>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

class HtmlDocument;

// Every run of white space (Unicode white space included) becomes one space; then trimmed.
std::string normalizeScrapedText(std::string_view text);

// How long reading the cards of one page may take: each candidate reads the elements below it,
// so a page nested thousands deep costs the square of its depth. Cards read by then are kept.
inline constexpr std::chrono::milliseconds kCardReadBudget{2000};

// Cards of an already fetched page: container and item selectors already normalised, page
// address used to resolve relative references. Throws CssSelectorError for an invalid selector.
std::vector<ScrapedMediaCard> extractScrapedCards(const HtmlDocument &document, const QUrl &pageUrl,
                                                  const std::string &containerSelector, const std::string &itemSelector,
                                                  std::chrono::milliseconds budget = kCardReadBudget);

} // namespace bruneld
