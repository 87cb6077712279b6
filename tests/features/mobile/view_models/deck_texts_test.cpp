/*
 * Checks the short texts that say which page or profile is shown, in English and Japanese, and the
 * step from one profile to its neighbour. Positions count from 0 in the data and from 1 in the
 * texts. The profiles helper builds the numbered lists for both the indicator and the neighbour
 * tests.
 */
#include "features/mobile/view_models/deck_texts.h"
#include "features/mobile/view_models/relative_profile.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// Ids run p0, p1 and so on. An active index outside the list, such as -1, marks none of them.
std::vector<ProfilePreview> profiles(int count, int active)
{
    std::vector<ProfilePreview> list;
    for (int i = 0; i < count; ++i)
        list.push_back({.id = "p" + std::to_string(i), .name = "P" + std::to_string(i), .isActive = i == active});
    return list;
}

TEST(DeckTextsTest, PagerLabelInBothLanguages)
{
    EXPECT_EQ(deckPagerLabel(AppStrings(AppLanguage::english), 1, 3), "Page 2 / 3");
    EXPECT_EQ(deckPagerLabel(AppStrings(AppLanguage::japanese), 2, 3), "ページ 3 / 3");
}

TEST(DeckTextsTest, PageIndicatorForms)
{
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    // With no format in the payload the short form applies, which takes its caption from the
    // button's label; the long form brings a caption in the app's language.
    ActionButtonPreview shortForm{.label = "Deck"};
    ActionButtonPreview longForm{.payload = Json{{"format", "long"}}};
    struct Row
    {
        const char *name;
        const AppStrings &strings;
        const ActionButtonPreview &preview;
        std::vector<ProfilePreview> profiles;
        const char *figures;
        const char *caption;
    };
    // The second of six active gives "2 / 6". If none is active the first stands in, "1 / 3",
    // while an empty list reads 0 of 1, so the total does not drop to 0.
    const Row rows[] = {
        {"short", english, shortForm, profiles(6, 1), "2 / 6", "Deck"},
        {"short japanese", japanese, shortForm, profiles(6, 5), "6 / 6", "Deck"},
        {"long", english, longForm, profiles(4, 2), "Page 3 of 4", "Page Indicator"},
        {"long japanese", japanese, longForm, profiles(4, 0), "1 / 4 ページ", "ページ表示"},
        {"none active", english, shortForm, profiles(3, -1), "1 / 3", "Deck"},
        {"no profiles", english, longForm, {}, "Page 0 of 1", "Page Indicator"},
        {"no profiles short", english, shortForm, {}, "0 / 1", "Deck"},
    };
    for (const Row &row : rows) {
        const PageIndicatorTexts texts = pageIndicatorTexts(row.strings, row.preview, row.profiles);
        EXPECT_EQ(texts.figures.toStdString(), row.figures) << row.name;
        EXPECT_EQ(texts.caption.toStdString(), row.caption) << row.name;
    }
}

TEST(RelativeProfileTest, WrapsAndRefusesWhatCannotSwitch)
{
    // p0 is marked active, yet the calls below also step from p1 and p2: the id passed in is the
    // starting point, not the flag.
    const auto three = profiles(3, 0);
    EXPECT_EQ(relativeProfileTarget(three, "p2", +1)->id, "p0") << "past the last to the first";
    EXPECT_EQ(relativeProfileTarget(three, "p0", -1)->id, "p2") << "before the first to the last";
    EXPECT_EQ(relativeProfileTarget(three, "p1", +1)->id, "p2");
    EXPECT_FALSE(relativeProfileTarget(profiles(1, 0), "p0", +1)) << "single profile";
    EXPECT_FALSE(relativeProfileTarget(three, "", +1)) << "no active profile";
    EXPECT_FALSE(relativeProfileTarget(three, "gone", +1)) << "active one not listed";
    // The step from the first x reaches the second, whose id is the same, so there is nothing to
    // switch to.
    std::vector<ProfilePreview> sameIds{{.id = "x"}, {.id = "x"}};
    EXPECT_FALSE(relativeProfileTarget(sameIds, "x", +1)) << "lands on the active id again";
}

} // namespace
} // namespace bruneld
