// The timer runtimes the phone heard of: completions, full syncs, clearing and the bound.

#include "state/mobile/mobile_timer_runtimes.h"
#include "state/mobile/mobile_timer_runtimes_parts.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// Feeds timer syncs into MobileTimerRuntimes and checks which finished timers count as completions
// and how the latest one is labelled. entry() builds a sync entry keyed "profile::action", deck()
// supplies the profiles that labels are looked up in, and both go into apply(). The outcome is
// read back through find(), all(), lastCompletion() and the completion count. That count is also
// the sequence of the latest completion, so some tests keep a running number of their own to
// compare. Order matters within a test, because an entry is judged against what earlier syncs left
// behind.
TimerSyncEntry entry(const std::string &actionId, bool finished, const std::string &profileId = "p")
{
    return TimerSyncEntry{.key = profileId + "::" + actionId,
                          .profileId = profileId,
                          .actionId = actionId,
                          .runtime = Json{{"runtimeIsFinished", finished}}};
}

// Tea carries a padded payload label and egg carries none, so the two cover both label sources as
// well as the trimming.
std::vector<ProfilePtr> deck()
{
    return {std::make_shared<const Profile>(Profile{
        .id = "p",
        .name = "P",
        .actions = {ActionDefinition{.id = "tea", .label = "Tea timer", .payload = Json{{"label", " Steep "}}},
                    ActionDefinition{.id = "egg", .label = "Egg timer"}},
    })};
}

TEST(MobileTimerRuntimesTest, ASingleUpdateThatFinishesATimerIsACompletionNamedAfterItsAction)
{
    struct Case
    {
        std::string actionId;
        std::string label;
    };
    const Case cases[] = {
        {"tea", "Steep"},     // the payload's label, trimmed
        {"egg", "Egg timer"}, // else the action's
        {"gone", "gone"},     // else the id
    };
    // One object serves all three rows, so the sequence must run 1, 2, 3 across different actions
    // instead of restarting for each timer.
    MobileTimerRuntimes timers;
    std::int64_t sequence = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.actionId);
        // The timer is first made known as running, so that the next sync is a real change to
        // finished. This sync must leave the count alone.
        timers.apply(TimerSyncBody{.entries = {entry(row.actionId, false)}}, deck());
        EXPECT_EQ(MobileTimerRuntimesParts::completionCount(timers), sequence);
        timers.apply(TimerSyncBody{.entries = {entry(row.actionId, true)}}, deck());
        ++sequence;
        ASSERT_TRUE(timers.lastCompletion().has_value());
        EXPECT_EQ(*timers.lastCompletion(), (TimerCompletionNotification{.sequence = sequence, .label = row.label}));
        // Still finished: no second alert.
        timers.apply(TimerSyncBody{.entries = {entry(row.actionId, true)}}, deck());
        EXPECT_EQ(MobileTimerRuntimesParts::completionCount(timers), sequence);
    }
}

// Labels come from the timer's own profile: the same action id elsewhere, a second profile of the
// same id or an unknown profile never lends one; several completions in one sync each count.
TEST(MobileTimerRuntimesTest, EachCompletionIsNamedFromItsOwnProfile)
{
    // The added profiles create the clashes: "q" has its own tea, and the second "p" has an egg
    // labelled "Other egg" that must lose to "Egg timer" from the first "p".
    std::vector<ProfilePtr> profiles = deck();
    profiles.push_back(std::make_shared<const Profile>(
        Profile{.id = "q", .name = "Q", .actions = {ActionDefinition{.id = "tea", .label = "Green tea"}}}));
    profiles.push_back(std::make_shared<const Profile>(
        Profile{.id = "p", .name = "Copy", .actions = {ActionDefinition{.id = "egg", .label = "Other egg"}}}));
    struct Case
    {
        std::string profileId;
        std::string actionId;
        std::string label;
    };
    // The last two rows must fall back to the action id: "q" has no egg although "p" does, and "r"
    // is not among the profiles at all.
    const Case cases[] = {
        {"q", "tea", "Green tea"}, {"p", "tea", "Steep"}, {"p", "egg", "Egg timer"}, // the first profile of an id
        {"q", "egg", "egg"},       {"r", "tea", "tea"},
    };
    MobileTimerRuntimes timers;
    std::int64_t sequence = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.profileId + "::" + row.actionId);
        // Another timer finishing first in the same sync: the last one names the alert.
        timers.apply(TimerSyncBody{.entries = {entry("warm-up-" + std::to_string(sequence), true, "q"),
                                               entry(row.actionId, true, row.profileId)}},
                     profiles);
        // Both entries arrive already finished with no earlier state, and that counts too: the
        // first row moves the sequence from 0 to 2, the fifth to 10. The warm-up id contains the
        // old sequence, so it is a new timer in each row and not one that is still finished.
        sequence += 2;
        EXPECT_EQ(*timers.lastCompletion(), (TimerCompletionNotification{.sequence = sequence, .label = row.label}));
        // Clearing the row's timer must not count as a completion, or the next row would find more
        // than its two.
        TimerSyncEntry cleared = entry(row.actionId, false, row.profileId);
        cleared.clear = true;
        timers.apply(TimerSyncBody{.entries = {cleared}}, profiles);
    }
}

TEST(MobileTimerRuntimesTest, AFullSyncReplacesWithoutAlertingAndClearsKeepTheCompletions)
{
    MobileTimerRuntimes timers;
    timers.apply(TimerSyncBody{.entries = {entry("tea", false), entry("egg", false)}}, deck());
    // Tea changes from running to finished here, which would count in a single update, but a
    // replacing sync only sets the new state. Egg is not in the list and is therefore dropped.
    timers.apply(TimerSyncBody{.replace = true, .entries = {entry("tea", true)}}, deck());
    EXPECT_EQ(timers.all().size(), 1u);
    EXPECT_NE(timers.find("p::tea"), nullptr);
    EXPECT_EQ(timers.find("p::egg"), nullptr);
    EXPECT_EQ(MobileTimerRuntimesParts::completionCount(timers), 0);

    // Egg was dropped above, so it returns as a new timer that is already finished and gives the
    // one completion expected at the end.
    timers.apply(TimerSyncBody{.entries = {entry("egg", true)}}, deck());
    TimerSyncEntry cleared = entry("tea", false);
    cleared.clear = true;
    timers.apply(TimerSyncBody{.entries = {cleared}}, deck());
    EXPECT_EQ(timers.find("p::tea"), nullptr);
    timers.clear();
    EXPECT_TRUE(timers.all().empty());
    EXPECT_EQ(MobileTimerRuntimesParts::completionCount(timers), 1);
    EXPECT_TRUE(timers.lastCompletion().has_value());
}

TEST(MobileTimerRuntimesTest, NewTimersBeyondTheBoundAreDroppedWhileHeldOnesStillUpdate)
{
    MobileTimerRuntimes timers;
    TimerSyncBody full{.replace = true};
    for (std::size_t i = 0; i < kMaxSyncedTimers; ++i)
        full.entries.push_back(entry("t" + std::to_string(i), false));
    timers.apply(full, {});
    ASSERT_EQ(timers.all().size(), kMaxSyncedTimers);

    // The table is full. "one-more" is not held, so it is dropped and its finish does not count;
    // "t7" is held and goes from running to finished, which makes the count 1. With no profiles
    // passed in, its label is the action id.
    timers.apply(TimerSyncBody{.entries = {entry("one-more", true), entry("t7", true)}}, {});
    EXPECT_EQ(timers.all().size(), kMaxSyncedTimers);
    EXPECT_EQ(timers.find("p::one-more"), nullptr);
    EXPECT_EQ(MobileTimerRuntimesParts::completionCount(timers), 1);
    EXPECT_EQ(timers.lastCompletion()->label, "t7");
}

} // namespace
} // namespace bruneld::test
