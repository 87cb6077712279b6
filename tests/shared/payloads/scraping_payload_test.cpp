/*
 * Checks how scraping settings are tidied when they are read from a payload: the selector, the
 * refresh time, the display mode and the item selector. None of the cases expects an error; bad
 * input ends in a fixed answer such as 0, "text" or an empty string. The tables list input and
 * expected output side by side, so a new rule needs a new row.
 */
#include "shared/payloads/scraping_payload.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace bruneld {
namespace {

TEST(NormalizeScrapingSelector, Table)
{
    struct Row
    {
        const char *input;
        const char *expected;
    };
    // Outer spaces go first, then one pair of matching quotes, so "'x'" in double quotes keeps its
    // single ones. A bare word with an underscore or an inner capital is taken for a class and
    // gets a dot: priceValue becomes .priceValue. Names such as h1 and price-value stay as they
    // are.
    const std::vector<Row> rows = {
        {"'.price'", ".price"},
        {"\" #main \"", "#main"},
        {"\"", "\""},
        {"'", "'"},
        {"''", ""},
        {"  ", ""},
        {"price_value", ".price_value"},
        {"priceValue", ".priceValue"},
        {"h1", "h1"},
        {"price-value", "price-value"},
        {" div > span ", "div > span"},
        {"#main", "#main"},
        {"[data-x]", "[data-x]"},
        {"a:first-child", "a:first-child"},
        {"Foo,Bar", "Foo,Bar"},
        {"A+B", "A+B"},
        {"\"'x'\"", "'x'"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(normalizeScrapingSelector(row.input), row.expected) << row.input;
}

TEST(ScrapingRefreshSeconds, Table)
{
    struct Row
    {
        const char *name;
        // An empty optional leaves the key out of the payload, which is a different case from a
        // JSON null.
        std::optional<Json> value;
        int expected;
    };
    // Numbers are rounded and held to 0 to 86400, so 29.6 gives 30 and 100000 gives 86400. Text
    // has to be a whole number, which is why "12.5" gives 0 and not 13.
    const std::vector<Row> rows = {
        {"30", Json(30), 30},
        {"29.6", Json(29.6), 30},
        {"-0.5 rounds away from zero then clamps", Json(-0.5), 0},
        {"text 45", Json(" 45 "), 45},
        {"text +7", Json("+7"), 7},
        {"text 12.5", Json("12.5"), 0},
        {"text abc", Json("abc"), 0},
        {"-5", Json(-5), 0},
        {"86400", Json(86400), 86400},
        {"100000", Json(100000), 86400},
        {"1e300", Json(1e300), 86400},
        {"true", Json(true), 0},
        {"null", Json(nullptr), 0},
        {"absent", std::nullopt, 0},
    };
    for (const Row &row : rows) {
        Json payload = Json::object();
        if (row.value)
            payload["refreshSeconds"] = *row.value;
        EXPECT_EQ(scrapingRefreshSeconds(payload), row.expected) << row.name;
    }
    EXPECT_EQ(parseScrapingRefreshSeconds(nullptr), 0);
}

TEST(ScrapingDisplayModeAndItemSelector, Table)
{
    EXPECT_EQ(scrapingDisplayMode(Json{{"displayMode", "  cards \n"}}), "cards");
    EXPECT_EQ(scrapingDisplayMode(Json{{"displayMode", "Cards"}}), "text");
    EXPECT_EQ(scrapingDisplayMode(Json{{"displayMode", ""}}), "text");
    EXPECT_EQ(scrapingDisplayMode(Json{{"displayMode", 3}}), "text");
    EXPECT_EQ(scrapingDisplayMode(Json::object()), "text");
    EXPECT_EQ(scrapingItemSelector(Json{{"itemSelector", "  li.card "}}), "li.card");
    // A number is turned into text here, whereas displayMode ignores one.
    EXPECT_EQ(scrapingItemSelector(Json{{"itemSelector", 5}}), "5");
    EXPECT_EQ(scrapingItemSelector(Json::object()), "");
}

} // namespace
} // namespace bruneld
