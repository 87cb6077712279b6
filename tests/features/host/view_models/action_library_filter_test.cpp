/*
 * Checks how a search text and a category chip narrow the action library. The filter returns
 * groups of indices into the entry list it was given, along with the chips to show; the helper
 * below turns those indices back into titles for comparison. The entries are built without
 * profiles, and the language passed to the filter affects which texts can match.
 */
#include "features/host/view_models/action_library_filter.h"

#include "app/app_strings.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// Indices are resolved against the entries passed here, so they must be the same list, in the same
// order, that the filter was run on. Titles come out in display order, category by category.
std::vector<std::string> shownTitles(const std::vector<ActionLibraryEntry> &entries, const ActionLibraryFilter &filter)
{
    std::vector<std::string> titles;
    for (const auto &category : filter.shown)
        for (std::size_t index : category.entries)
            titles.push_back(entries[index].title);
    return titles;
}

TEST(ActionLibraryFilterTest, QueryAndCategoryPickTheGroups)
{
    const std::vector<ActionLibraryEntry> entries = buildActionLibraryEntries({});
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    const std::size_t all = entries.size();
    struct Case
    {
        // Held by reference, so the two string tables have to be declared before the cases and
        // outlive them.
        const AppStrings &strings;
        QString query;
        std::string category;
        std::vector<std::string> titles; // empty with `count` set: just the number
        std::size_t count;
    };
    // Queries are trimmed and matched without regard to case; a blank one lets everything through.
    // "page" also brings in App Switching, whose own texts lack the word, because its category is
    // titled "Profiles, Folders & Pages".
    const std::vector<Case> cases = {
        {english, QStringLiteral("   "), "all", {}, all},
        {english, QStringLiteral("HOTKEY"), "all", {"Hotkeys"}, 1},
        {english, QStringLiteral("hotkey"), "all", {"Hotkeys"}, 1},
        {english,
         QStringLiteral("  page "),
         "all",
         {"Profile Navigation", "Page Navigation", "App Switching", "Web & Data"},
         4},
        // Only through a template label and a kind label.
        {english, QStringLiteral("trackpad"), "all", {"Hotkeys"}, 1},
        {english, QStringLiteral("page"), "data", {"Web & Data"}, 1},
        {english, QStringLiteral("no such thing"), "all", {}, 0},
    };
    for (const Case &each : cases) {
        const ActionLibraryFilter filter = filterActionLibrary(entries, each.strings, each.query, each.category);
        const std::vector<std::string> titles = shownTitles(entries, filter);
        // The count is checked for each case, since an empty title list could mean either no match
        // or a list too long to spell out.
        EXPECT_EQ(titles.size(), each.count) << each.query.toStdString() << " in " << each.category;
        if (!each.titles.empty()) {
            EXPECT_EQ(titles, each.titles) << each.query.toStdString();
        }
    }

    // Japanese category titles are searchable in the Japanese UI only; group texts stay English.
    const QString japaneseTitle = actionTemplateCategoryLabel(japanese, "navigation");
    // If both languages had the same title, the next two expectations would contradict each other.
    ASSERT_NE(japaneseTitle, actionTemplateCategoryLabel(english, "navigation"));
    EXPECT_FALSE(shownTitles(entries, filterActionLibrary(entries, japanese, japaneseTitle, "all")).empty());
    EXPECT_TRUE(shownTitles(entries, filterActionLibrary(entries, english, japaneseTitle, "all")).empty());
    EXPECT_EQ(shownTitles(entries, filterActionLibrary(entries, japanese, QStringLiteral("hotkey"), "all")),
              std::vector<std::string>{"Hotkeys"});
}

TEST(ActionLibraryFilterTest, ChipsAndHeadingsFollowTheCatalogueOrder)
{
    const std::vector<ActionLibraryEntry> entries = buildActionLibraryEntries({});
    const ActionLibraryFilter filter = filterActionLibrary(entries, AppStrings(AppLanguage::english), {}, "all");
    EXPECT_EQ(filter.chips, (std::vector<std::string>{"all", "launch", "input", "audio", "automation", "navigation",
                                                      "data", "advanced"}));
    // Seven categories against eight chips: "all" is a chip without a heading, which is why the
    // comparison below shifts by one.
    ASSERT_EQ(filter.shown.size(), 7u);
    for (std::size_t i = 0; i < filter.shown.size(); ++i)
        EXPECT_EQ(filter.shown[i].id, filter.chips[i + 1]);
    // The chips stay whatever the filter lets through.
    EXPECT_EQ(filterActionLibrary(entries, AppStrings(AppLanguage::english), QStringLiteral("zzz"), "audio").chips,
              filter.chips);
}

} // namespace
} // namespace bruneld
