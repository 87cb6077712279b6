#include "shared/scraping/scraped_card_extraction.h"

#include "domain/json.h"
#include "domain/json_text.h"
#include "domain/json_values.h"
#include "shared/runtime/log.h"
#include "shared/scraping/ascii_case.h"
#include "shared/scraping/css_selector.h"
#include "shared/scraping/html_document.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <unordered_set>

namespace bruneld {

namespace {

using Predicate = std::function<bool(const HtmlElement &)>;

// Length of a UTF-8 white-space character at text[i], 0 when there is none. The set is the
// one regular expressions call \s: ASCII space and controls, NBSP, the Unicode spaces,
// line and paragraph separators, the ideographic space and the BOM.
std::size_t whiteSpaceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return 1;
    if (c == 0xC2 && byte(1) == 0xA0)
        return 2;
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80)
        return 3;
    if (c == 0xE2 && byte(1) == 0x80) {
        const unsigned third = byte(2);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF)
            return 3;
    }
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F)
        return 3;
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80)
        return 3;
    if (c == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return 3;
    return 0;
}

bool isShortNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 3
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool classContainsAny(const HtmlElement &element, std::initializer_list<std::string_view> words)
{
    const std::string *classes = element.attribute("class");
    if (!classes)
        return false;
    const std::string lower = lowerAscii(*classes);
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

std::string normalizedText(const HtmlElement &element)
{
    return normalizeScrapedText(element.textContent());
}

std::string normalizedAttribute(const HtmlElement *element, std::string_view name)
{
    return element ? normalizeScrapedText(element->attributeOr(name)) : std::string();
}

const HtmlElement *firstInside(const HtmlElement *element, const Predicate &predicate)
{
    if (!element)
        return nullptr;
    for (const HtmlElement *descendant : element->descendants()) {
        if (predicate(*descendant))
            return descendant;
    }
    return nullptr;
}

bool isLink(const HtmlElement &element)
{
    return element.tagName() == "a" && element.hasAttribute("href");
}

bool isImage(const HtmlElement &element)
{
    return element.tagName() == "img";
}

// RFC 3986 reference resolution; a reference that cannot be read gives "".
std::string resolveReference(const QUrl &base, const std::string &reference)
{
    const QUrl relative(QString::fromStdString(reference));
    if (!relative.isValid())
        return {};
    const QUrl resolved = base.resolved(relative);
    return resolved.isValid() ? resolved.toString(QUrl::FullyEncoded).toStdString() : std::string();
}

const HtmlElement *closestLikelyCardElement(const HtmlElement *start)
{
    const HtmlElement *current = start;
    while (true) {
        if (classContainsAny(*current, {"card", "item", "slide", "ranking", "thumb"})
            || lowerAscii(current->attributeOr("role")) == "listitem")
            return current;
        const HtmlElement *parent = current->parent();
        if (!parent || parent->tagName() == "body")
            return current;
        current = parent;
    }
}

std::vector<const HtmlElement *> deriveCardElements(const HtmlElement &element)
{
    std::vector<const HtmlElement *> derived;
    for (const HtmlElement *link : element.descendants()) {
        if (!isLink(*link))
            continue;
        if (firstInside(link, isImage) || firstInside(link->parent(), isImage))
            derived.push_back(closestLikelyCardElement(link));
    }
    if (!derived.empty())
        return derived;
    for (const HtmlElement *image : element.descendants()) {
        if (isImage(*image))
            derived.push_back(closestLikelyCardElement(image));
    }
    if (!derived.empty())
        return derived;
    return element.children();
}

std::vector<const HtmlElement *> resolveCardCandidates(const HtmlDocument &document, const std::string &itemSelector,
                                                       const std::string &containerSelector,
                                                       const HtmlElement *container)
{
    std::vector<const HtmlElement *> candidates;
    if (!itemSelector.empty()) {
        const CssSelector items = CssSelector::parse(itemSelector);
        if (container)
            candidates = items.selectAll(container->descendants());
        if (candidates.empty())
            candidates = items.selectAll(document.elements());
    }
    if (candidates.empty() && !containerSelector.empty()) {
        std::vector<const HtmlElement *> containers =
            CssSelector::parse(containerSelector).selectAll(document.elements());
        if (containers.size() >= 2)
            candidates = std::move(containers);
        else if (containers.size() == 1)
            candidates = deriveCardElements(*containers.front());
    }
    if (candidates.empty() && container)
        candidates = deriveCardElements(*container);

    std::unordered_set<const HtmlElement *> seen;
    std::erase_if(candidates, [&](const HtmlElement *element) { return !seen.insert(element).second; });
    return candidates;
}

std::string extractImageUrl(const HtmlElement *image, const QUrl &page)
{
    if (!image)
        return {};
    std::string srcset = normalizedAttribute(image, "srcset");
    if (srcset.empty())
        srcset = normalizedAttribute(image, "data-srcset");
    if (!srcset.empty()) {
        std::string last;
        std::size_t start = 0;
        while (start <= srcset.size()) {
            std::size_t comma = srcset.find(',', start);
            std::string part = trimmed(std::string_view(srcset).substr(start, comma - start));
            std::string word = part.substr(0, part.find(' '));
            if (!word.empty())
                last = word;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // A srcset of nothing but commas says nothing; fall back to the plain sources.
        if (!last.empty())
            return resolveReference(page, last);
    }
    for (const char *name : {"src", "data-src", "data-lazy-src"}) {
        const std::string source = trimmed(image->attributeOr(name));
        if (!source.empty())
            return resolveReference(page, source);
    }
    return {};
}

std::string extractCardBadge(const HtmlElement &card)
{
    std::string badge;
    firstInside(&card, [&](const HtmlElement &element) {
        std::string text = normalizedText(element);
        if (text.empty() || !(classContainsAny(element, {"rank", "position"}) || isShortNumber(text)))
            return false;
        badge = std::move(text);
        return true;
    });
    return badge;
}

std::string extractJsonLdCaption(const HtmlElement &card)
{
    for (const HtmlElement *element : card.descendants()) {
        if (element->tagName() != "script" || element->attributeOr("type") != "application/ld+json")
            continue;
        // A script that is no JSON, or goes beyond the reader's bounds, is skipped like any other
        // bad one.
        Json data;
        try {
            data = parseJsonText(element->textContent());
        } catch (const JsonTextError &error) {
            if (error.overBound())
                logLine("Scraping", std::string("Skipped a JSON-LD script: ") + error.what());
            continue;
        }
        if (!data.is_object())
            continue;
        std::string text = readText(data, "caption", Trim::yes, "");
        if (!text.empty())
            return text;
    }
    return {};
}

std::string extractPrimaryTitle(const HtmlElement &card)
{
    std::string title;
    firstInside(&card, [&](const HtmlElement &element) {
        if (!classContainsAny(element, {"title", "caption"}))
            return false;
        std::string text = normalizedText(element);
        if (text.empty() || isShortNumber(text))
            return false;
        title = std::move(text);
        return true;
    });
    if (!title.empty())
        return title;
    std::string whole = normalizedText(card);
    return isShortNumber(whole) ? std::string() : whole;
}

std::string extractCardSubtitle(const HtmlElement &card, const std::string &badge, const std::string &title)
{
    std::string subtitle;
    firstInside(&card, [&](const HtmlElement &element) {
        if (!classContainsAny(element, {"label", "badge", "meta", "viewing", "tag"}))
            return false;
        std::string text = normalizedText(element);
        if (text.empty() || text == title || text == badge || isShortNumber(text))
            return false;
        subtitle = std::move(text);
        return true;
    });
    return subtitle;
}

std::optional<ScrapedMediaCard> extractScrapedMediaCard(const HtmlElement &card, const QUrl &page)
{
    const HtmlElement *link = firstInside(&card, isLink);
    const HtmlElement *image = firstInside(&card, isImage);
    if (!image)
        image = firstInside(link, isImage);
    if (!image)
        image = firstInside(card.parent(), isImage);

    std::string imageUrl = extractImageUrl(image, page);
    if (imageUrl.empty())
        return std::nullopt;

    std::string title = normalizedAttribute(image, "alt");
    if (title.empty())
        title = normalizedAttribute(link, "aria-label");
    if (title.empty())
        title = normalizedAttribute(link, "title");
    if (title.empty())
        title = normalizeScrapedText(extractJsonLdCaption(card));
    if (title.empty())
        title = extractPrimaryTitle(card);
    if (title.empty())
        return std::nullopt;

    std::string badge = extractCardBadge(card);
    std::string subtitle = extractCardSubtitle(card, badge, title);
    const std::string href = link ? trimmed(link->attributeOr("href")) : std::string();
    std::string linkUrl = href.empty() ? std::string() : resolveReference(page, href);
    return ScrapedMediaCard{.title = std::move(title),
                            .imageUrl = std::move(imageUrl),
                            .badge = std::move(badge),
                            .subtitle = std::move(subtitle),
                            .linkUrl = std::move(linkUrl)};
}

} // namespace

std::string normalizeScrapedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t length = whiteSpaceLength(text, i)) {
            pendingSpace = true;
            i += length;
            continue;
        }
        if (pendingSpace && !out.empty())
            out += ' ';
        pendingSpace = false;
        out += text[i++];
    }
    return out;
}

std::vector<ScrapedMediaCard> extractScrapedCards(const HtmlDocument &document, const QUrl &pageUrl,
                                                  const std::string &containerSelector, const std::string &itemSelector,
                                                  std::chrono::milliseconds budget)
{
    QElapsedTimer clock;
    clock.start();
    const HtmlElement *container = document.body();
    if (!containerSelector.empty()) {
        if (const HtmlElement *match = CssSelector::parse(containerSelector).selectFirst(document.elements()))
            container = match;
    }
    std::vector<ScrapedMediaCard> cards;
    std::set<std::string> seenKeys;
    for (const HtmlElement *candidate : resolveCardCandidates(document, itemSelector, containerSelector, container)) {
        if (clock.elapsed() > budget.count()) {
            logLine("Scraping", "Card reading stopped: it took longer than " + std::to_string(budget.count()) + " ms");
            break;
        }
        std::optional<ScrapedMediaCard> card = extractScrapedMediaCard(*candidate, pageUrl);
        if (!card)
            continue;
        if (!seenKeys.insert(card->title + "|" + card->imageUrl + "|" + card->linkUrl).second)
            continue;
        cards.push_back(std::move(*card));
        if (cards.size() == maxScrapedCards)
            break;
    }
    return cards;
}

} // namespace bruneld
