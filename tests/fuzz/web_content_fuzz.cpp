// What a web server answers, read as the product reads it. The first line names the reader and
// the rest is the body:
//   "feed <content type>"            the phone's LCD ticker feed reader (decoded by the type or
//                                    the XML declaration, then read within its time budget)
//   "cards <container>\t<item>"      the scraped-card extraction with the two selectors, and the
//                                    text normalising every scraped text goes through
//   "page <container>\t<item>"       the same for a page that may reach the download bound
//   "icons"                          the icon search's result page and icon page readers
// Every reader keeps to its bounds (20 headlines, 12 cards, 30 icons), every text it keeps is
// non-empty and every address it gives out is a web address.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "features/host/presentation/action_editor/icons/icon_search.h"
#include "features/mobile/services/lcd_ticker_fetch.h"
#include "features/mobile/view_models/lcd_ticker_text.h"
#include "shared/payloads/scraping_payload.h"
#include "shared/scraping/css_selector.h"
#include "shared/scraping/html_document.h"
#include "shared/scraping/http_fetch.h"
#include "shared/scraping/icon_site.h"
#include "shared/scraping/scraped_card_extraction.h"

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

// Feeds are fetched up to this size; pages up to four times as much, which under the
// sanitizers would leave too little of a run for the rest: only "page" inputs reach it.
constexpr std::size_t webContentMaxBody = 2 * 1024 * 1024;
const std::size_t pageMaxBody = std::size_t(bruneld::HttpFetchLimits{}.maxBodyBytes);

// An address as it is handed on (its text), read again.
bool isWebAddress(const QString &address)
{
    return bruneld::isWebUrl(QUrl(address, QUrl::StrictMode));
}

void readFeed(std::string_view contentType, std::string_view body)
{
    const QString text = bruneld::decodeBody(QByteArray(body.data(), qsizetype(body.size())),
                                             QByteArray(contentType.data(), qsizetype(contentType.size())));
    const std::vector<bruneld::FeedItem> items = bruneld::extractFeedItems(text);
    FUZZ_CHECK(items.size() <= 20);
    for (const bruneld::FeedItem &item : items)
        FUZZ_CHECK(!item.title.isEmpty());
    (void)bruneld::extractTagContent(text, QStringLiteral("title"));
}

bool isNormalized(const std::string &text)
{
    return text == bruneld::normalizeScrapedText(text) && text.find("  ") == std::string::npos;
}

void readCards(std::string_view selectors, std::string_view body)
{
    const std::size_t tab = selectors.find('\t');
    const std::string container = bruneld::normalizeScrapingSelector(selectors.substr(0, tab));
    const std::string item = bruneld::normalizeScrapingSelector(
        tab == std::string_view::npos ? std::string_view() : selectors.substr(tab + 1));
    const auto document = bruneld::HtmlDocument::parse(body);
    std::vector<bruneld::ScrapedMediaCard> cards;
    try {
        cards = bruneld::extractScrapedCards(*document, QUrl(QStringLiteral("https://pages.test/list/index.html")),
                                             container, item);
    } catch (const bruneld::CssSelectorError &) {
    }
    FUZZ_CHECK(cards.size() <= bruneld::maxScrapedCards);
    std::set<std::string> seen;
    for (const bruneld::ScrapedMediaCard &card : cards) {
        FUZZ_CHECK(!card.title.empty() && isNormalized(card.title));
        FUZZ_CHECK(isNormalized(card.badge) && isNormalized(card.subtitle));
        FUZZ_CHECK(!card.imageUrl.empty());
        FUZZ_CHECK(seen.insert(card.title + "|" + card.imageUrl + "|" + card.linkUrl).second);
    }
    // A text scraped off the page: one space between words, none at the ends, whatever spaces
    // and line breaks the page held.
    const std::string text = bruneld::normalizeScrapedText(document->documentElement()->textContent());
    FUZZ_CHECK(isNormalized(text));
    FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
}

void readIconPages(std::string_view body)
{
    const bruneld::IconSite site = bruneld::IconSite::standard();
    const QUrl page = bruneld::iconSearchPageUrl(QStringLiteral("arrow"), site);
    const std::vector<bruneld::IconSearchResult> results = bruneld::parseIconSearchResults(body, page, site);
    FUZZ_CHECK(results.size() <= bruneld::iconSearchResultLimit);
    for (const bruneld::IconSearchResult &result : results) {
        FUZZ_CHECK(!result.title.isEmpty() && !result.title.contains(QLatin1Char('\n')));
        FUZZ_CHECK(isWebAddress(result.imageUrl));
    }
    if (const std::optional<QString> picture = bruneld::iconPageImageAddress(body, page))
        FUZZ_CHECK(isWebAddress(*picture));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bruneld::fuzz::InputTimeBound bound;
    const std::string_view raw(reinterpret_cast<const char *>(data), size);
    const std::string input =
        bruneld::fuzz::expandRepeats(raw, raw.starts_with("page ") ? pageMaxBody : webContentMaxBody);
    const std::string_view text = input;
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos)
        return 0;
    const std::string_view header = text.substr(0, lineEnd);
    const std::string_view body = text.substr(lineEnd + 1);
    const std::size_t space = header.find(' ');
    const std::string_view reader = header.substr(0, space);
    const std::string_view arguments = space == std::string_view::npos ? std::string_view() : header.substr(space + 1);
    if (reader == "feed")
        readFeed(arguments, body);
    else if (reader == "cards" || reader == "page")
        readCards(arguments, body);
    else if (reader == "icons")
        readIconPages(body);
    return 0;
}
