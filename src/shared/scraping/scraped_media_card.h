#pragma once

#include <cstddef>
#include <string>

namespace bruneld {

inline constexpr std::size_t maxScrapedCards = 12;

// One card scraped from a web page; each field is "" when there is none.
struct ScrapedMediaCard
{
    std::string title;    // whitespace collapsed; never empty
    std::string imageUrl; // absolute; never empty
    std::string badge;    // a short rank or position text ("3", "No. 1")
    std::string subtitle; // a short secondary text (a tag, a label, a view count)
    std::string linkUrl;  // absolute address of the card's first link

    bool operator==(const ScrapedMediaCard &) const = default;
};

} // namespace bruneld
