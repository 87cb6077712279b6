// The first line is a selector, the rest an HTML page: parse both, then match the selector
// against every element of the page, within the time one input may take.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "shared/scraping/css_selector.h"
#include "shared/scraping/html_document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bruneld::fuzz::InputTimeBound bound;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view selectorText = input.substr(0, lineEnd);
    const std::string_view html = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

    std::optional<bruneld::CssSelector> selector;
    try {
        selector.emplace(bruneld::CssSelector::parse(selectorText));
    } catch (const bruneld::CssSelectorError &) {
        return 0;
    }
    const auto document = bruneld::HtmlDocument::parse(html);
    FUZZ_CHECK(document->documentElement() != nullptr);
    const auto elements = document->elements();
    const auto all = selector->selectAll(elements);
    const bruneld::HtmlElement *first = selector->selectFirst(elements);
    FUZZ_CHECK(all.empty() ? first == nullptr : first == all.front());
    for (const bruneld::HtmlElement *element : all)
        FUZZ_CHECK(selector->matches(*element));
    return 0;
}
