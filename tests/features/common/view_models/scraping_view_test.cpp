/*
 * Checks the plain functions behind a scraping tile, with no widget or event loop: reading its
 * settings, choosing its status line, numbering its cards and filtering the addresses of their
 * pictures. Status and picture cases are tables walked by one loop, and a failure prints the row's
 * name or address.
 */
#include "features/common/view_models/scraping_view.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(DesktopScrapingView, SettingsAreReadTrimmed)
{
    const ScrapingTileSettings settings = ScrapingTileSettings::of(
        {{"url", " http://x/ "}, {"selector", " .p "}, {"displayMode", "cards"}, {"refreshSeconds", "30"}});
    EXPECT_EQ(settings.url, "http://x/");
    EXPECT_EQ(settings.selector, ".p");
    EXPECT_TRUE(settings.showsCards);
    EXPECT_EQ(settings.refreshSeconds, 30);
    EXPECT_TRUE(settings.isConfigured());
    // Trimming comes before the check, so a selector of blanks counts as missing.
    EXPECT_FALSE(ScrapingTileSettings::of({{"url", "http://x/"}, {"selector", "  "}}).isConfigured());
}

TEST(DesktopScrapingView, StatusLineTakesTheFirstRuleThatApplies)
{
    const ScrapingTileSettings configured{.url = "u", .selector = "s", .refreshSeconds = 30};
    // Differs from configured by its missing refreshSeconds alone, which turns the periodic line
    // into "Fetched on open".
    const ScrapingTileSettings once{.url = "u", .selector = "s"};
    const ScrapingTileSettings cards{.url = "u", .selector = "s", .showsCards = true};
    // The rows follow the order of the rules, and some also meet a later rule to show that the
    // earlier one wins: "unconfigured" is loading too, and "loading" carries an error. An error
    // without a value is shown as it is in both languages.
    const struct
    {
        const char *name;
        ScrapingStatusInputs inputs;
        const char *english;
        const char *japanese;
    } rows[] = {
        {"unconfigured", {.settings = {.url = "u"}, .loading = true}, "Set URL and selector", "URL と selector を設定"},
        {"loading",
         {.settings = configured, .loading = true, .error = QStringLiteral("x")},
         "Fetching...",
         "取得中..."},
        {"error with value",
         {.settings = configured, .error = QStringLiteral("Update failed"), .hasValue = true},
         "Showing last result",
         "前回結果を表示中"},
        {"error alone",
         {.settings = configured, .error = QStringLiteral("Element not found")},
         "Element not found",
         "Element not found"},
        {"cards", {.settings = cards, .hasValue = true, .cardCount = 5}, "5 cards loaded", "5件を表示"},
        {"fetched once", {.settings = once, .hasValue = true}, "Fetched on open", "表示時に取得"},
        {"periodic", {.settings = configured, .hasValue = true}, "Auto refresh every 30s", "30秒ごとに更新"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(scrapingStatusText(row.inputs, false).toStdString(), row.english) << row.name;
        EXPECT_EQ(scrapingStatusText(row.inputs, true).toStdString(), row.japanese) << row.name;
    }
}

TEST(DesktopScrapingView, CardBadgesAndCounters)
{
    // The index counts from 0, so index 3 without a badge of its own becomes "4", and index 4 of 5
    // reads "5/5". A single card gets no counter.
    EXPECT_EQ(scrapingCardBadge(QStringLiteral("No. 1"), 3), QStringLiteral("No. 1"));
    EXPECT_EQ(scrapingCardBadge(QString(), 3), QStringLiteral("4"));
    EXPECT_EQ(scrapingCardCounter(0, 1), QString());
    EXPECT_EQ(scrapingCardCounter(4, 5), QStringLiteral("5/5"));
}

TEST(DesktopScrapingView, CardPicturesComeOnlyFromWebAddresses)
{
    // An accepted address comes back normalised: blanks around it are cut, a space in the path
    // becomes %20, and scheme and host turn to lower case.
    const struct
    {
        const char *url;
        const char *address; // nullptr: refused
    } rows[] = {
        {"https://cdn.example/a.jpg", "https://cdn.example/a.jpg"},
        {" http://cdn.example/a b.png ", "http://cdn.example/a%20b.png"},
        {"HTTPS://CDN.example/a.jpg", "https://cdn.example/a.jpg"},
        {"file:///etc/passwd", nullptr},
        {"file:///dev/zero", nullptr},
        {"/etc/passwd", nullptr},
        {"data:image/png;base64,AAAA", nullptr},
        {"ftp://example/a.jpg", nullptr},
        {"http:///no-host", nullptr},
        {"", nullptr},
    };
    for (const auto &row : rows) {
        const std::optional<QString> address = scrapingCardPictureAddress(row.url);
        // value_or lets a wrongly refused address fail with readable text instead of reading an
        // empty optional.
        if (row.address)
            EXPECT_EQ(address.value_or(QStringLiteral("(refused)")).toStdString(), row.address) << row.url;
        else
            EXPECT_FALSE(address) << row.url;
    }
}

} // namespace
} // namespace bruneld
