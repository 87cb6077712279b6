/*
 * Takes a profile through the edit dialog without any window: profileDialogValues() turns a stored
 * profile, or none, into form values, the test changes them as a user would, and
 * saveProfileDialog() turns them into the profile to store. The save also gets the host's profiles
 * as they are at that moment, because some fields belong to the host and not to the form. The time
 * is passed in, so the result is fully predictable apart from a new id.
 */
#include "features/host/presentation/action_editor/profile_editor_dialog_save.h"

#include <gtest/gtest.h>

#include <regex>

namespace bruneld::test {
namespace {

// A fixed moment far from the stored profile's 1'000 ms, so a save that failed to stamp updatedAt
// would show.
const TimePoint kNow = fromEpochMs(1'800'000'000'000);

// Rows, columns, page and focus differ from what a new profile gets (3, 5, 0 and true), so a value
// carried over cannot be mistaken for a default.
Profile storedProfile()
{
    return Profile{.id = "prof-x",
                   .name = "Work",
                   .actions = {ActionDefinition{.id = "a1", .label = "A"}, ActionDefinition{.id = "a2", .label = "B"}},
                   .isPrimary = false,
                   .gridRows = 2,
                   .gridColumns = 10,
                   .currentPageNumber = 1,
                   .targetProcessName = "Code.exe",
                   .targetWindowTitle = "VS",
                   .focusBeforeAction = false,
                   .updatedAt = fromEpochMs(1'000)};
}

TEST(ProfileEditorDialogSave, NewProfileStartsEmptyAndIsCreatedWithAFreshId)
{
    ProfileDialogValues values = profileDialogValues(std::nullopt);
    EXPECT_EQ(values.name, "");
    EXPECT_TRUE(values.actions.empty());
    EXPECT_EQ(values.gridRows, 3);
    EXPECT_EQ(values.gridColumns, 5);
    EXPECT_TRUE(values.focusBeforeAction);
    // The untouched form has an empty name. No profile is returned, so the caller has nothing to
    // store.
    EXPECT_FALSE(saveProfileDialog(std::nullopt, values, {}, kNow)) << "a blank name does nothing";

    values.name = "  Games ";
    values.targetProcessName = "   ";
    values.targetWindowTitle = " Steam ";
    // The first argument decides between creating and editing: with none, the prof-x in the list
    // lends the result nothing.
    const auto created = saveProfileDialog(std::nullopt, values, {storedProfile()}, kNow);
    ASSERT_TRUE(created);
    // regex_match must match the whole id: the prefix and exactly eight lowercase hex digits.
    EXPECT_TRUE(std::regex_match(created->id, std::regex("prof-[0-9a-f]{8}"))) << created->id;
    EXPECT_EQ(created->name, "Games");
    EXPECT_FALSE(created->isPrimary);
    EXPECT_EQ(created->currentPageNumber, 0);
    EXPECT_EQ(created->targetProcessName, "");
    EXPECT_EQ(created->targetWindowTitle, "Steam");
    EXPECT_EQ(created->updatedAt, kNow);
}

TEST(ProfileEditorDialogSave, EditKeepsIdAndTakesPrimaryAndPageFromTheHostNow)
{
    const Profile opened = storedProfile();
    ProfileDialogValues values = profileDialogValues(opened);
    EXPECT_EQ(values.gridColumns, 10);
    values.name = "Work 2";
    values.gridRows = 4;
    values.actions.erase(values.actions.begin());

    // Meanwhile the host made it primary and moved it to page 3.
    Profile live = opened.copyWith({.isPrimary = true, .currentPageNumber = 3});
    // Three sources meet here: the id from the opened profile, the edited fields from the form,
    // and the primary flag and page from the live profile. Taking the last two from the opened
    // copy would undo what the host did meanwhile.
    const auto saved = saveProfileDialog(opened, values, {live}, kNow);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, "prof-x");
    EXPECT_TRUE(saved->isPrimary);
    EXPECT_EQ(saved->currentPageNumber, 3);
    EXPECT_EQ(saved->gridRows, 4);
    EXPECT_EQ(saved->gridColumns, 10) << "an untouched size above 8 stays";
    // Stops the test on an empty list, before the next line indexes it.
    ASSERT_EQ(saved->actions.size(), 1u);
    EXPECT_EQ(saved->actions[0].id, "a2");
    EXPECT_EQ(saved->targetProcessName, "Code.exe");
    EXPECT_FALSE(saved->focusBeforeAction);
    EXPECT_EQ(saved->updatedAt, kNow);

    // Gone from the host: the opened values carry over.
    const auto orphan = saveProfileDialog(opened, values, {}, kNow);
    ASSERT_TRUE(orphan);
    EXPECT_FALSE(orphan->isPrimary);
    // The opened page, 1, and not the 3 of the live copy that is no longer in the list.
    EXPECT_EQ(orphan->currentPageNumber, 1);
}

} // namespace
} // namespace bruneld::test
