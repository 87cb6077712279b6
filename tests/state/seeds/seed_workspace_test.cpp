/*
 * Pins down the seeded profiles and those of their actions that are looked up by position or id.
 * Both tests call seedProfiles with a fixed time, so nothing depends on the real clock. The first
 * compares each profile with a table in order, and the second walks the actions and then checks
 * chosen ones by index. Reordering profiles or actions in the seed therefore breaks these tests
 * even when the contents stay the same.
 */
#include "state/seeds/seed_workspace.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

TEST(SeedWorkspace, ProfilesInOrderWithTheirAgesAndTargets)
{
    const TimePoint seededAt = fromEpochMs(1'750'000'000'000);
    const auto profiles = seedProfiles(seededAt);
    // One row for each profile, in seed order. The age is how far updatedAt lies before seededAt:
    // 240s for prof-001 means 1'749'999'760'000 ms.
    const struct
    {
        const char *id;
        bool primary;
        std::chrono::seconds age;
        const char *process;
        std::size_t actions;
    } rows[] = {
        {"prof-001", true, 240s, "", 4},           {"prof-002", false, 86400s, "", 4},
        {"prof-003", false, 7200s, "", 6},         {"prof-004", false, 21600s, "Photoshop.exe", 8},
        {"prof-005", false, 3600s, "Code.exe", 8}, {"prof-006", false, 60s, "", 8},
    };
    // Stops the test on a mismatch, since the loop below indexes rows by the number of profiles.
    ASSERT_EQ(profiles.size(), std::size(rows));
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(profiles[i].id, rows[i].id);
        EXPECT_EQ(profiles[i].isPrimary, rows[i].primary);
        EXPECT_EQ(seededAt - profiles[i].updatedAt, rows[i].age);
        EXPECT_EQ(profiles[i].targetProcessName, rows[i].process);
        EXPECT_EQ(profiles[i].actions.size(), rows[i].actions);
        EXPECT_EQ(profiles[i].gridRows, 3);
        EXPECT_EQ(profiles[i].gridColumns, 5);
        EXPECT_TRUE(profiles[i].focusBeforeAction);
    }
}

TEST(SeedWorkspace, ActionsThatOtherFeaturesRelyOn)
{
    const auto profiles = seedProfiles(fromEpochMs(0));
    int disabled = 0;
    for (const auto &p : profiles)
        for (const auto &a : p.actions) {
            disabled += a.isEnabled ? 0 : 1;
            // Every seed action survives its own JSON form unchanged.
            EXPECT_EQ(ActionDefinition::fromJson(a.toJson()), a) << a.id;
        }
    // Together with the check on trigger-shake below, this proves that it is the one disabled
    // action in the seed.
    EXPECT_EQ(disabled, 1);

    const auto &undo = profiles[3].actions[0];
    EXPECT_EQ(undo.id, "act-ps-001");
    EXPECT_EQ(undo.kind, ActionKind::keystroke);
    EXPECT_EQ(undo.payload, (Json{{"value", "ctrl+z"}}));

    const auto &advanced = profiles[5].actions;
    EXPECT_EQ(advanced[3].payload["separator"], "   •   ");
    EXPECT_EQ(advanced[4].payload["tasks"].size(), 2u);
    EXPECT_EQ(advanced[4].payload["tasks"][0], (Json{{"kind", "appLaunch"}, {"path", "code"}}));
    // The value is the id of the third seeded profile, so changing that id means changing this
    // payload too.
    EXPECT_EQ(advanced[5].payload, (Json{{"value", "prof-003"}}));
    EXPECT_EQ(advanced[7].id, "trigger-shake");
    EXPECT_FALSE(advanced[7].isEnabled);
    EXPECT_EQ(advanced[0].hapticPattern, HapticPattern::pull);
}

} // namespace
} // namespace bruneld
