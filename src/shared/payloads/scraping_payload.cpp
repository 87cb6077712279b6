/*
 * Turns the options of a scraping payload into usable values, with a default where one is missing
 * or unreadable, and brings selectors into the form used for queries. The functions keep no state
 * and leave their input untouched.
 */
#include "shared/payloads/scraping_payload.h"

#include "domain/json_values.h"

#include <algorithm>

namespace bruneld {

std::string scrapingItemSelector(const Json &payload)
{
    return readText(payload, "itemSelector", Trim::yes, "");
}

std::string scrapingDisplayMode(const Json &payload)
{
    return readText(payload, "displayMode", Trim::yes, "") == "cards" ? "cards" : "text";
}

int parseScrapingRefreshSeconds(const Json *value)
{
    std::int64_t seconds = readLenientInteger(value).value_or(0);
    // -5 gives 0 and 100000 gives 86400; clamping comes before the narrowing to int, so the cast
    // cannot lose digits.
    return static_cast<int>(std::clamp<std::int64_t>(seconds, 0, maxScrapingRefreshSeconds));
}

int scrapingRefreshSeconds(const Json &payload)
{
    return parseScrapingRefreshSeconds(findKey(payload, "refreshSeconds"));
}

std::string normalizeScrapingSelector(std::string_view selector)
{
    std::string text = trimmed(selector);
    // The length check keeps a lone quote from counting as both ends, which would make size() - 2
    // wrap around.
    if (text.size() >= 2
        && ((text.front() == '"' && text.back() == '"') || (text.front() == '\'' && text.back() == '\'')))
        text = trimmed(std::string_view(text).substr(1, text.size() - 2));
    if (text.empty())
        return text;
    if (text.front() == '.' || text.front() == '#' || text.front() == '[')
        return text;
    auto isSpaceOrCombinator = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '>' || c == '+'
               || c == '~' || c == ':' || c == ',';
    };
    // Spaces, combinators, colons and commas mark a selector already written out, such as "div >
    // Price", which must not get a dot in front.
    if (std::any_of(text.begin(), text.end(), isSpaceOrCombinator))
        return text;
    auto looksLikeClass = [](char c) { return c == '_' || (c >= 'A' && c <= 'Z'); };
    // "Price_tag" becomes ".Price_tag", while "price" and "price-tag" stay as they are and select
    // by element name.
    if (std::any_of(text.begin(), text.end(), looksLikeClass))
        return "." + text;
    return text;
}

} // namespace bruneld
