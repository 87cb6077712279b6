/*
 * Turns a parsed page into at most maxScrapedCards cards. Selectors, or failing them the links and
 * pictures of the container, yield candidate elements; each candidate becomes a card once it has
 * both a picture address and a title, and repeats are dropped. One clock, one picture cache and
 * one table of normalised texts are shared by the whole run, travel together in CardReading and
 * refer to the document, so none of them may outlive it. The walks throw ReadingStopped when the
 * time is spent; extractScrapedCards catches it and returns the cards finished so far.
 */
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
    // Bytes past the end read as 0, so a sequence cut off at the end of the text matches nothing
    // and is kept as ordinary text.
    const auto byte = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return 1;
    if (c == 0xC2 && byte(1) == 0xA0)
        return 2;
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80)
        return 3;
    if (c == 0xE2 && byte(1) == 0x80) {
        // The third byte decides: E2 80 83 counts as space and gives 3, while E2 80 8B lies just
        // outside the range and gives 0, so it stays in the text.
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

// One to three ASCII digits: "7" and "120" pass, "" and "2024" do not. Such a text is taken for a
// badge and refused as a visible title or subtitle.
bool isShortNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 3
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Matches parts of the class attribute, not whole class names: "thumb" is found in "thumbnail",
// "tag" in "stage". Only the attribute is lowered, so the words passed in must be lower case
// already.
bool classContainsAny(const HtmlElement &element, std::initializer_list<std::string_view> words)
{
    const std::string *classes = element.attribute("class");
    if (!classes)
        return false;
    const std::string lower = lowerAscii(*classes);
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// Appends text normalised as normalizeScrapedText does, a run of white space kept pending until
// the next character shows it is inside the text.
void appendNormalized(std::string &out, bool &pendingSpace, std::string_view text, std::size_t &i, std::size_t end)
{
    while (i < end) {
        if (std::size_t length = whiteSpaceLength(text, i)) {
            pendingSpace = true;
            i += length;
            continue;
        }
        // The space is written only when a visible byte follows, and not at the very start of the
        // output. That trims both ends: "  a \n b " becomes "a b", and the last run stays pending.
        if (pendingSpace && !out.empty())
            out += ' ';
        pendingSpace = false;
        // Copying byte by byte cannot split a character wrongly: UTF-8 continuation bytes are 80
        // to BF, and no white-space sequence tested above starts with one of those.
        out += text[i++];
    }
}

// The normalised text of every element of a page, made in one pass: an element's text is a
// range of the page's text runs, so its normalised text is a slice of the whole page's (less a
// space at its start). Reading it costs nothing however deep the element sits.
class PageTexts final
{
public:
    // All runs are joined first and normalised as one text, so white space that spans two runs
    // still becomes a single space. Example: runs "Hello " and " world" give m_text "Hello world"
    // and m_runStarts 0, 5, 11. Run 0 is then "Hello" and run 1 is " world", whose leading space
    // is removed on reading.
    explicit PageTexts(const HtmlDocument &document)
    {
        const std::vector<std::string> &runs = document.textRuns();
        std::string raw;
        std::vector<std::size_t> rawStarts;
        rawStarts.reserve(runs.size() + 1);
        std::size_t total = 0;
        for (const std::string &run : runs)
            total += run.size();
        raw.reserve(total);
        for (const std::string &run : runs) {
            rawStarts.push_back(raw.size());
            raw += run;
        }
        // The end of the text closes the last run. It also makes the loop below go round once
        // more, which normalises that run and records its end.
        rawStarts.push_back(raw.size());

        m_text.reserve(raw.size());
        m_runStarts.reserve(rawStarts.size());
        bool pendingSpace = false;
        std::size_t i = 0;
        for (std::size_t run = 0; run < rawStarts.size(); ++run) {
            // Stops at the start of this run, so the size of m_text afterwards is where the run's
            // text begins. pendingSpace and i carry over from one round to the next; resetting
            // either would lose a space or read text twice.
            appendNormalized(m_text, pendingSpace, raw, i, std::max(i, rawStarts[run]));
            m_runStarts.push_back(m_text.size());
        }
    }

    // The view points into m_text and is valid only while this object lives, so text that goes
    // into a card is copied to a string first.
    std::string_view of(const HtmlElement &element) const
    {
        // The range counts text runs and is half-open: equal ends give an empty text, and a last
        // equal to the number of runs uses the extra entry of m_runStarts.
        const auto [first, last] = element.textRunRange();
        std::string_view text =
            std::string_view(m_text).substr(m_runStarts[first], m_runStarts[last] - m_runStarts[first]);
        if (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        if (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_runStarts; // per text run, where its text begins in m_text; one more for the end
};

// Thrown from inside a card's walk once the budget is spent.
struct ReadingStopped
{};

// The budget is checked as the walks go, not only between cards: one card can be most of a page.
class ReadClock final
{
public:
    // Time counts from construction, so finding the candidates uses up the same budget as reading
    // them.
    explicit ReadClock(std::chrono::milliseconds budget) : m_budget(budget) { m_clock.start(); }

    void check() const
    {
        if (m_clock.elapsed() > m_budget.count())
            throw ReadingStopped{};
    }
    void step()
    {
        // Looks at the clock on every 256th step only, which keeps the walks cheap. The counter
        // may wrap around: its range is a multiple of 256, so the rhythm stays the same.
        if ((++m_steps & 255u) == 0)
            check();
    }

private:
    QElapsedTimer m_clock;
    std::chrono::milliseconds m_budget;
    unsigned m_steps = 0;
};

std::string normalizedAttribute(const HtmlElement *element, std::string_view name)
{
    return element ? normalizeScrapedText(element->attributeOr(name)) : std::string();
}

// Returns the first match in the order of descendants(). A null element gives null, so callers can
// pass a missing link or parent unchecked. Each element visited costs a clock step, so
// ReadingStopped can leave from here.
const HtmlElement *firstInside(const HtmlElement *element, const Predicate &predicate, ReadClock &clock)
{
    if (!element)
        return nullptr;
    for (const HtmlElement *descendant : element->descendants()) {
        clock.step();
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

// The first picture inside an element, looked up once per element: sibling cards all look into
// their common parent, which would otherwise be walked once for each of them.
class FirstImages final
{
public:
    const HtmlElement *inside(const HtmlElement *element, ReadClock &clock)
    {
        if (!element)
            return nullptr;
        // The entry is made before the search, and a null result stays in it: an element without a
        // picture is not walked again either.
        const auto [found, added] = m_found.try_emplace(element, nullptr);
        if (added)
            found->second = firstInside(element, isImage, clock);
        return found->second;
    }

private:
    std::unordered_map<const HtmlElement *, const HtmlElement *> m_found;
};

// Holds references only; the objects behind them are locals or parameters of extractScrapedCards
// and must outlive it.
struct CardReading
{
    const PageTexts &texts;
    ReadClock &clock;
    FirstImages &images;
    const QUrl &page;
};

// RFC 3986 reference resolution; a reference that cannot be read gives "".
std::string resolveReference(const QUrl &base, const std::string &reference)
{
    // A relative reference is joined to the page address: with a page path of "/list/",
    // "img/a.png" becomes "/list/img/a.png". An absolute one replaces the address.
    const QUrl relative(QString::fromStdString(reference));
    if (!relative.isValid())
        return {};
    const QUrl resolved = base.resolved(relative);
    return resolved.isValid() ? resolved.toString(QUrl::FullyEncoded).toStdString() : std::string();
}

// Climbs from the start element, which must not be null and may itself be the answer. When nothing
// on the way looks like a card, the topmost ancestor below body is returned, so several links in
// one plain block can all lead to the same element.
const HtmlElement *closestLikelyCardElement(const HtmlElement *start, ReadClock &clock)
{
    const HtmlElement *current = start;
    while (true) {
        clock.step();
        if (classContainsAny(*current, {"card", "item", "slide", "ranking", "thumb"})
            || lowerAscii(current->attributeOr("role")) == "listitem")
            return current;
        const HtmlElement *parent = current->parent();
        if (!parent || parent->tagName() == "body")
            return current;
        current = parent;
    }
}

// Three attempts, each used only if the one before found nothing: links with a picture inside them
// or their parent, then pictures alone, then the direct children. The result can hold one element
// several times; resolveCardCandidates removes the repeats.
std::vector<const HtmlElement *> deriveCardElements(const HtmlElement &element, ReadClock &clock, FirstImages &images)
{
    std::vector<const HtmlElement *> derived;
    for (const HtmlElement *link : element.descendants()) {
        clock.step();
        if (!isLink(*link))
            continue;
        // The parent is looked at too because a picture often stands beside its link rather than
        // in it. Siblings share that parent, and the cache answers for all after the first.
        if (images.inside(link, clock) || images.inside(link->parent(), clock))
            derived.push_back(closestLikelyCardElement(link, clock));
    }
    if (!derived.empty())
        return derived;
    for (const HtmlElement *image : element.descendants()) {
        clock.step();
        if (isImage(*image))
            derived.push_back(closestLikelyCardElement(image, clock));
    }
    if (!derived.empty())
        return derived;
    return element.children();
}

// Goes from the most specific hint to the least: the item selector inside the container, the item
// selector on the whole page, the container selector itself, and last the guesses of
// deriveCardElements. A later step runs only while there are no candidates. An invalid selector
// throws CssSelectorError.
std::vector<const HtmlElement *> resolveCardCandidates(const HtmlDocument &document, const std::string &itemSelector,
                                                       const std::string &containerSelector,
                                                       const HtmlElement *container, ReadClock &clock,
                                                       FirstImages &images)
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
        // Two or more matches mean that the container selector names the cards themselves; a
        // single match is taken as the list around them, and its cards are derived.
        if (containers.size() >= 2)
            candidates = std::move(containers);
        else if (containers.size() == 1)
            candidates = deriveCardElements(*containers.front(), clock, images);
    }
    if (candidates.empty() && container)
        candidates = deriveCardElements(*container, clock, images);

    std::unordered_set<const HtmlElement *> seen;
    // Insertion fails for an element already seen, so each element stays once and is read once.
    std::erase_if(candidates, [&](const HtmlElement *element) { return !seen.insert(element).second; });
    return candidates;
}

// Prefers the last entry of a srcset over the plain sources. "a.png 1x, b.png 2x" gives "b.png",
// resolved against the page. No image, or no usable source, gives "", and the caller then drops
// the card.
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
            // Without a further comma the count is huge, and substr cuts it to the rest of the
            // text.
            std::string part = trimmed(std::string_view(srcset).substr(start, comma - start));
            // White space is already collapsed, so the first space ends the address and the width
            // or density after it falls away. An empty part, as after a trailing comma, leaves the
            // previous address in place.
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
        // The first source that is not blank decides; the names after it are not tried, even if it
        // cannot be resolved.
        if (!source.empty())
            return resolveReference(page, source);
    }
    return {};
}

// Takes the first descendant whose text is a short number, whatever its class, or whose class
// mentions a rank or position. "3" in a plain span and "No. 1" in a "rank" element both qualify.
std::string extractCardBadge(const HtmlElement &card, CardReading &reading)
{
    const HtmlElement *found = firstInside(
        &card,
        [&](const HtmlElement &element) {
            const std::string_view text = reading.texts.of(element);
            return !text.empty() && (isShortNumber(text) || classContainsAny(element, {"rank", "position"}));
        },
        reading.clock);
    return found ? std::string(reading.texts.of(*found)) : std::string();
}

std::string extractJsonLdCaption(const HtmlElement &card, ReadClock &clock)
{
    for (const HtmlElement *element : card.descendants()) {
        clock.step();
        if (element->tagName() != "script" || element->attributeOr("type") != "application/ld+json")
            continue;
        // A script that is no JSON, or goes beyond the reader's bounds, is skipped like any other
        // bad one.
        Json data;
        try {
            data = parseJsonText(element->textContent());
        } catch (const JsonTextError &error) {
            // Only a script beyond the bounds is logged; malformed JSON is passed over silently,
            // and the search goes on with the next script.
            if (error.overBound())
                logLine("Scraping", std::string("Skipped a JSON-LD script: ") + error.what());
            continue;
        }
        // Only a caption at the top level of an object is read; a script holding an array is
        // skipped.
        if (!data.is_object())
            continue;
        std::string text = readText(data, "caption", Trim::yes, "");
        if (!text.empty())
            return text;
    }
    return {};
}

// Falls back to the whole text of the card when no title or caption element has usable text. A
// card that says only "7" gets "", which makes the caller drop it.
std::string extractPrimaryTitle(const HtmlElement &card, CardReading &reading)
{
    const HtmlElement *found = firstInside(
        &card,
        [&](const HtmlElement &element) {
            if (!classContainsAny(element, {"title", "caption"}))
                return false;
            const std::string_view text = reading.texts.of(element);
            return !text.empty() && !isShortNumber(text);
        },
        reading.clock);
    if (found)
        return std::string(reading.texts.of(*found));
    const std::string_view whole = reading.texts.of(card);
    return isShortNumber(whole) ? std::string() : std::string(whole);
}

// Needs the finished badge and title: a text equal to either is passed over, so the card does not
// show the same words twice.
std::string extractCardSubtitle(const HtmlElement &card, const std::string &badge, const std::string &title,
                                CardReading &reading)
{
    const HtmlElement *found = firstInside(
        &card,
        [&](const HtmlElement &element) {
            if (!classContainsAny(element, {"label", "badge", "meta", "viewing", "tag"}))
                return false;
            const std::string_view text = reading.texts.of(element);
            return !text.empty() && text != title && text != badge && !isShortNumber(text);
        },
        reading.clock);
    return found ? std::string(reading.texts.of(*found)) : std::string();
}

std::optional<ScrapedMediaCard> extractScrapedMediaCard(const HtmlElement &card, CardReading &reading)
{
    const QUrl &page = reading.page;
    ReadClock &clock = reading.clock;
    const HtmlElement *link = firstInside(&card, isLink, clock);
    const HtmlElement *image = reading.images.inside(&card, clock);
    if (!image)
        image = reading.images.inside(link, clock);
    // Covers a picture standing beside the card element, under the same parent.
    if (!image)
        image = reading.images.inside(card.parent(), clock);

    std::string imageUrl = extractImageUrl(image, page);
    if (imageUrl.empty())
        return std::nullopt;

    // The sources are tried in order until one gives text: the picture's alt, the link's
    // aria-label and title, the JSON-LD caption, then the visible text. Walking the card for a
    // title is thus left for cards whose attributes say nothing.
    std::string title = normalizedAttribute(image, "alt");
    if (title.empty())
        title = normalizedAttribute(link, "aria-label");
    if (title.empty())
        title = normalizedAttribute(link, "title");
    if (title.empty())
        title = normalizeScrapedText(extractJsonLdCaption(card, clock));
    if (title.empty())
        title = extractPrimaryTitle(card, reading);
    if (title.empty())
        return std::nullopt;

    std::string badge = extractCardBadge(card, reading);
    std::string subtitle = extractCardSubtitle(card, badge, title, reading);
    // A link is optional: a card without one, or with a blank href, is kept with an empty linkUrl.
    const std::string href = link ? trimmed(link->attributeOr("href")) : std::string();
    std::string linkUrl = href.empty() ? std::string() : resolveReference(page, href);
    return ScrapedMediaCard{.title = std::move(title),
                            .imageUrl = std::move(imageUrl),
                            .badge = std::move(badge),
                            .subtitle = std::move(subtitle),
                            .linkUrl = std::move(linkUrl)};
}

} // namespace

// Starts with nothing pending and discards what is pending at the end, so the result has no space
// at either end; text of white space alone gives "".
std::string normalizeScrapedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    std::size_t i = 0;
    appendNormalized(out, pendingSpace, text, i, text.size());
    return out;
}

std::vector<ScrapedMediaCard> extractScrapedCards(const HtmlDocument &document, const QUrl &pageUrl,
                                                  const std::string &containerSelector, const std::string &itemSelector,
                                                  std::chrono::milliseconds budget)
{
    ReadClock clock(budget);
    // Declared outside the try block so that the cards read before ReadingStopped survive it.
    // CssSelectorError is not caught here and reaches the caller.
    std::vector<ScrapedMediaCard> cards;
    try {
        const HtmlElement *container = document.body();
        if (!containerSelector.empty()) {
            // A container selector that matches nothing leaves the body as the container.
            if (const HtmlElement *match = CssSelector::parse(containerSelector).selectFirst(document.elements()))
                container = match;
        }
        FirstImages images;
        const std::vector<const HtmlElement *> candidates =
            resolveCardCandidates(document, itemSelector, containerSelector, container, clock, images);
        const PageTexts texts(document);
        CardReading reading{.texts = texts, .clock = clock, .images = images, .page = pageUrl};
        std::set<std::string> seenKeys;
        for (const HtmlElement *candidate : candidates) {
            // Small cards may take fewer than 256 steps, so the clock is also checked once per
            // candidate.
            clock.check();
            std::optional<ScrapedMediaCard> card = extractScrapedMediaCard(*candidate, reading);
            if (!card)
                continue;
            // Title, picture and link make a card's identity. Of two cards that differ only in
            // badge or subtitle, the first is kept.
            if (!seenKeys.insert(card->title + "|" + card->imageUrl + "|" + card->linkUrl).second)
                continue;
            cards.push_back(std::move(*card));
            // Counts finished cards only, so rejected and repeated candidates do not use up the
            // limit.
            if (cards.size() == maxScrapedCards)
                break;
        }
    } catch (const ReadingStopped &) {
        logLine("Scraping", "Card reading stopped: it took longer than " + std::to_string(budget.count()) + " ms");
    }
    return cards;
}

} // namespace bruneld
