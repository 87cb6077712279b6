/*
 * Presses countdown timers through the engine and checks what the served phone is told, what the
 * host is notified of and which runtimes remain. A press runs the action by id; from then on the
 * manual timer source drives the count, the finish, the completion action and the reset.
 * takeTimerSyncs empties the record of sent messages, so an expectation covers what was sent since
 * the call before it. The last two tests deal with scopes, where a phone with its own bundle has
 * runtimes apart from the host's.
 */
#include "state/engine/timer_actions.h"

#include "action_engine_fixture.h"
#include "state/engine/timer_actions_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using test::makeAction;
using test::makeProfile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds a served phone to the engine fixture, and builders for the messages that phone should get.
// The phone "mob-1" has no bundle of its own, so it sees the host's profiles.
class TimerActionsTest : public test::ActionEngineFixture
{
protected:
    void SetUp() override
    {
        ActionEngineFixture::SetUp();
        host.currentDevice = "mob-1";
    }

    // The message for one changed timer in profile "p1". With "replace" false the phone keeps its
    // other timers; the full push sends true.
    static Json runtimeSync(int seconds, bool running, bool finished, bool awaiting, const std::string &actionId = "t")
    {
        const Json runtime{{"runtimeRemainingSeconds", seconds},
                           {"runtimeIsRunning", running},
                           {"runtimeIsFinished", finished},
                           {"runtimeAwaitingTapReset", awaiting}};
        return Json{{"replace", false},
                    {"timers", Json::array({{{"profileId", "p1"}, {"actionId", actionId}, {"runtime", runtime}}})}};
    }
    // Carries "clear" in place of a runtime: the timer is back to its state before any press.
    static Json clearSync(const std::string &actionId = "t")
    {
        return Json{{"replace", false},
                    {"timers", Json::array({{{"profileId", "p1"}, {"actionId", actionId}, {"clear", true}}})}};
    }
    std::vector<Json> takeTimerSyncs()
    {
        auto bodies = host.sentOf(DataMessageType::timerSync);
        // Drops messages of other types too, not just the ones returned.
        host.sent.clear();
        return bodies;
    }
    std::string press(const std::string &id = "t", DeviceId device = {})
    {
        // Takes the outcome with no time advanced, so a press that had to wait would read
        // "pending". An empty device means host scope.
        return run(id, Json::object(), std::move(device)).outcome();
    }
};

TEST_F(TimerActionsTest, CountsDownCompletesAndResetsItself)
{
    // The label is trimmed: " Green tea " appears without its blanks in the outcome.
    useActions({makeAction("t", "Tea", ActionKind::timer,
                           {{"duration", 3}, {"label", " Green tea "}, {"completionActionId", "k"}}),
                makeAction("k", "Ding", ActionKind::keystroke, {{"value", "f9"}})});
    EXPECT_EQ(press(), "ok: Timer started: Green tea");
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(3, true, false, false)));
    // The host window reads the same runtime object that the phone was sent.
    EXPECT_EQ(
        engine->timerActions().timerRuntimePayloadForAction(host.hostProfiles[0].actions[0], host.hostProfiles[0]),
        runtimeSync(3, true, false, false)["timers"][0]["runtime"]);

    timers.advance(1s);
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(2, true, false, false)));
    timers.advance(1s);
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(1, true, false, false)));
    EXPECT_THAT(automation.lines(), IsEmpty());
    timers.advance(1s);
    // The last second sends two messages in a fixed order: the count reaching 0 while still
    // running, then the finished state.
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(0, true, false, false), runtimeSync(0, false, true, false)));
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(f9)"));

    // Without a reset mode a finished timer clears itself 2 s after the end: silent at 1999 ms,
    // cleared one millisecond later.
    timers.advance(1999ms);
    EXPECT_THAT(takeTimerSyncs(), IsEmpty());
    timers.advance(1ms);
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(clearSync()));
    EXPECT_EQ(TimerActionsParts::runtimeCount(engine->timerActions()), 0u);
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

TEST_F(TimerActionsTest, WhatTheActionDialogStoresRunsAndAnEarlierValueRowReadsTheSame)
{
    // Rows as the dialog writes them now, and as an earlier one wrote them (read from storage).
    const auto read = [](ActionKind kind, const std::string &id, Json payload) {
        // Goes through fromJson and not makeAction, because these rows are about how a stored
        // action is read.
        return ActionDefinition::fromJson(
            Json{{"id", id}, {"label", id}, {"kind", std::string(name(kind))}, {"payload", std::move(payload)}});
    };
    const struct
    {
        const char *name;
        Json payload;
    } timerRows[] = {{"duration", {{"duration", 5}}}, {"earlier value", {{"value", "5"}}}};
    for (const auto &row : timerRows) {
        SCOPED_TRACE(row.name);
        useActions({read(ActionKind::timer, "t", row.payload)});
        EXPECT_EQ(press(), "ok: Timer started: t");
        EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(5, true, false, false))) << "5 s, not the default 60";
        timers.advance(5s);
        EXPECT_THAT(takeTimerSyncs(), testing::Contains(runtimeSync(0, false, true, false)));
        // Long enough for the 2 s reset, so the next row starts without a leftover runtime.
        timers.advance(1min);
        host.sent.clear();
    }
    const struct
    {
        const char *name;
        Json payload;
    } periodicRows[] = {{"interval", {{"interval", 2}}}, {"earlier value", {{"value", "2"}}}};
    for (const auto &row : periodicRows) {
        SCOPED_TRACE(row.name);
        useActions({read(ActionKind::periodic, "Backup", row.payload)});
        const auto ticks = [&] {
            return std::count(log.lines().begin(), log.lines().end(), "[Host] Executing periodic task: Backup");
        };
        EXPECT_EQ(press("Backup"), "ok: Executed: Backup");
        // The log keeps the ticks of the row before, so only the difference counts. The second
        // row's press also replaces the first row's timer of the same label; two live timers would
        // give 6 ticks.
        const auto before = ticks();
        timers.advance(6min);
        EXPECT_EQ(ticks() - before, 3) << "every 2 minutes, not the default 5";
    }
}

TEST_F(TimerActionsTest, LateTickSkipsValuesInsteadOfRunningLong)
{
    useActions({makeAction("t", "Egg", ActionKind::timer, {{"duration", 5}})});
    press();
    takeTimerSyncs();
    timers.advance(3500ms);
    // Ticks at 1, 2 and 3 s; the count follows the end time.
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(4, true, false, false), runtimeSync(3, true, false, false),
                                              runtimeSync(2, true, false, false)));
    // 3500 + 1500 ms is exactly the 5 s duration, so the finish comes on time whatever the ticks
    // did.
    timers.advance(1500ms);
    EXPECT_EQ(takeTimerSyncs().back(), runtimeSync(0, false, true, false));
}

TEST_F(TimerActionsTest, ADurationNoTimerCanRunFailsThePressAndStartsNothing)
{
    // A number and the same number as text fail alike. One day, 86400 s, is the largest duration
    // that runs and 86401 the first that does not. The row that starts a timer stands last, so no
    // runtime of an earlier row can blur the count.
    const struct
    {
        Json duration;
        std::string outcome;
    } rows[] = {
        {-5, "error: The timer's duration -5 is not 0 to 86400 seconds. Change it in the editor."},
        {"-5", "error: The timer's duration -5 is not 0 to 86400 seconds. Change it in the editor."},
        {86401, "error: The timer's duration 86401 is not 0 to 86400 seconds. Change it in the editor."},
        {86400, "ok: Timer started: Long"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.duration.dump());
        useActions({makeAction("t", "Long", ActionKind::timer, {{"duration", row.duration}})});
        EXPECT_EQ(press("t"), row.outcome);
        EXPECT_EQ(TimerActionsParts::runtimeCount(engine->timerActions()), row.outcome.starts_with("ok") ? 1u : 0u);
        takeTimerSyncs();
    }
}

TEST_F(TimerActionsTest, ASecondGoingByTellsOnlyTheCountAtTheSecond)
{
    useActions({makeAction("t", "Egg", ActionKind::timer, {{"duration", 3}})});
    press();
    // A baseline, since the start notifies too; the checks below compare with it and do not fix
    // how often a start notifies.
    const int started = host.notifications;
    EXPECT_GE(started, 1) << "the start changes the tile's state";
    takeTimerSyncs();
    timers.advance(999ms);
    EXPECT_THAT(takeTimerSyncs(), IsEmpty());
    EXPECT_EQ(timers.activeTimerCount(), 1) << "one wake-up waits for the second";
    timers.advance(1ms);
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(2, true, false, false)));
    timers.advance(1s);
    EXPECT_EQ(host.timerCountNotifications, 2);
    EXPECT_EQ(host.notifications, started) << "a count that moved is no change of anything else";
    timers.advance(1s);
    EXPECT_GT(host.notifications, started) << "finishing is";
    // The step from 1 to 0 counts as a moved count as well, on top of the notification for
    // finishing.
    EXPECT_EQ(host.timerCountNotifications, 3);
}

TEST_F(TimerActionsTest, TapModeWaitsForThePressThatClearsIt)
{
    useActions({makeAction("t", "Lap", ActionKind::timer, {{"duration", 1}, {"resetMode", "tap"}})});
    press();
    timers.advance(1s);
    // Far past the 2 s after which an "auto" timer would have cleared itself.
    timers.advance(1min);
    EXPECT_EQ(takeTimerSyncs().back(), runtimeSync(0, false, true, true));
    // This press only clears. It takes a second one to start the timer again.
    EXPECT_EQ(press(), "ok: Timer reset: Lap");
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(clearSync()));
    EXPECT_EQ(press(), "ok: Timer started: Lap");
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(1, true, false, false)));
}

TEST_F(TimerActionsTest, PressRestartsFromTheFullDuration)
{
    useActions({makeAction("t", "Run", ActionKind::timer, {{"duration", 10}})});
    press();
    timers.advance(4s);
    takeTimerSyncs();
    // Pressed at 4 s with 6 s left: the count goes back to 10, so the new end is at 14 s.
    EXPECT_EQ(press(), "ok: Timer started: Run");
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(10, true, false, false)));
    // Now at 13.999 s. The first countdown would have finished at 10 s and sent that in between.
    timers.advance(9999ms);
    EXPECT_EQ(takeTimerSyncs().back(), runtimeSync(1, true, false, false)) << "the old ticker is gone";

    // In "auto" mode a press within the 2 s after completion restarts, and the pending reset
    // then does nothing.
    timers.advance(1ms);
    // Half way through the 2 s reset wait, so the press below comes while the reset is still
    // pending.
    timers.advance(1s);
    press();
    takeTimerSyncs();
    // 2.5 s after the completion, so the old reset time has passed. The one message is the new
    // count going from 10 to 9, with no clear.
    timers.advance(1500ms);
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(runtimeSync(9, true, false, false)));
    EXPECT_EQ(TimerActionsParts::runtimeCount(engine->timerActions()), 1u);
}

TEST_F(TimerActionsTest, ZeroDurationCompletesBeforeThePressReturns)
{
    // A blank label falls back to the action's own, so the outcome says "Now". Completing into
    // itself makes "t" a cycle, while "z" leads on to a keystroke.
    useActions(
        {makeAction("t", "Now", ActionKind::timer, {{"duration", 0}, {"label", "   "}, {"completionActionId", "t"}}),
         makeAction("z", "Chain", ActionKind::timer, {{"duration", 0}, {"completionActionId", "k"}}),
         makeAction("k", "Ding", ActionKind::keystroke, {{"value", "f9"}})});
    EXPECT_EQ(press("z"), "ok: Timer started: Chain");
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(f9)"));
    // Even with no time to count, the phone gets the running state before the finished one.
    EXPECT_THAT(takeTimerSyncs(),
                ElementsAre(runtimeSync(0, true, false, false, "z"), runtimeSync(0, false, true, false, "z")));
    timers.advance(2s);
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(clearSync("z")));

    // Its own completion leads back to itself: a cycle, logged, and the timer still finishes.
    EXPECT_EQ(press("t"), "ok: Timer started: Now");
    EXPECT_TRUE(
        log.contains("[Host] Timer completion action error: The action \"t\" would run itself again through its "
                     "links. Change its linked actions in the editor. (Exception: Circular action "
                     "reference: t)"));
    EXPECT_EQ(takeTimerSyncs().back(), runtimeSync(0, false, true, false));
}

TEST_F(TimerActionsTest, ScopesAndWhatEachPhoneSees)
{
    const auto timer = makeAction("t", "Shared", ActionKind::timer, {{"duration", 30}});
    useActions({timer, makeAction("u", "Other", ActionKind::timer, {{"duration", 30}})});
    // Only the host has "p2". The phone with its own bundle sees "p1" alone, so "h" must stay
    // hidden from it.
    host.hostProfiles.push_back(makeProfile("p2", "Hidden", {makeAction("h", "H", ActionKind::timer)}));
    host.deviceBundles["mob-own"] = {makeProfile("p1", "Own copy", {timer})};

    EXPECT_EQ(engine->timerActions().timerRuntimeEntriesForDevice("mob-1"), Json::array());
    // A full push with nothing running still sends an empty list with "replace" true, so the phone
    // drops whatever it was showing.
    engine->timerActions().pushTimerStatesToMobile();
    EXPECT_THAT(takeTimerSyncs(), ElementsAre(Json{{"replace", true}, {"timers", Json::array()}}));

    press("t");          // host scope
    press("t", "mob-1"); // the same runtime: a phone without its own bundle
    press("u");
    press("t", "mob-own"); // private runtime of the phone with its own bundle
    // Four presses make three runtimes: "t" and "u" in host scope and "t" for "mob-own".
    EXPECT_EQ(TimerActionsParts::runtimeCount(engine->timerActions()), 3u);
    // The key joins scope, profile id and action id; no device gives the scope "host".
    const auto host1 = TimerActions::timerRuntimeKey("t", "p1", std::nullopt);
    EXPECT_EQ(host1, "host::p1::t");
    EXPECT_EQ(TimerActions::timerRuntimeKey("t", "p1", "mob-own"), "mob-own::p1::t");

    // The served phone with its own bundle sees its runtime in place of the host's, once; the
    // host-scope "u" is in a profile id it sees too. A timer of a profile it does not see is
    // never pushed to it.
    host.currentDevice = "mob-own";
    takeTimerSyncs();
    // Names the profile because "h" is not in "p1". It has no duration, so it runs on the default
    // of 60 s and is still ticking after the 5 s below.
    test::Started<std::string> hidden(engine->executeActionById("h", std::string("p2")));
    EXPECT_EQ(hidden.outcome(), "ok: Timer started: H");
    timers.advance(5s);
    const Json entries = engine->timerActions().timerRuntimeEntriesForDevice("mob-own");
    // Stops the test here on a wrong size, so the indexes below stay in range. 30 s less the 5 s
    // gone by leaves 25.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["actionId"], "t");
    EXPECT_EQ(entries[0]["runtime"]["runtimeRemainingSeconds"], 25);
    EXPECT_EQ(entries[1]["actionId"], "u");
    for (const auto &sync : takeTimerSyncs())
        EXPECT_NE(sync["timers"][0]["actionId"], "h");

    // The host window shows only the host-scope runtime.
    ASSERT_TRUE(engine->timerActions().timerRuntimePayloadForAction(timer, host.hostProfiles[0]));

    host.currentDevice = "mob-1";
    const Json hostEntries = engine->timerActions().timerRuntimeEntriesForDevice("mob-1");
    // A phone on the host's profiles gets the three host-scope runtimes in the order they were
    // started; the private "t" is not among them.
    ASSERT_EQ(hostEntries.size(), 3u);
    EXPECT_EQ(hostEntries[0]["actionId"], "t");
    EXPECT_EQ(hostEntries[1]["actionId"], "u");
    EXPECT_EQ(hostEntries[2]["actionId"], "h");
}

TEST_F(TimerActionsTest, SameIdsInBothScopesGiveOneEntryAtTheEarlierPlace)
{
    const auto timer = makeAction("t", "T", ActionKind::timer, {{"duration", 50}});
    useActions({timer, makeAction("u", "U", ActionKind::timer, {{"duration", 40}})});
    // The own bundle holds "u" as well, so the host-scope "u" is visible to this phone though it
    // never pressed it.
    host.deviceBundles["mob-own"] = {makeProfile("p1", "Own", {timer, makeAction("u", "U", ActionKind::timer)})};
    press("t");
    press("u");
    // The host's "t" is down to 40 when the phone's own starts at 50, so the value below tells
    // which of the two was sent.
    timers.advance(10s);
    press("t", "mob-own");
    host.currentDevice = "mob-own";
    engine->timerActions().pushTimerStatesToMobile();
    // The last message is the full push; the ones before it are single updates from the presses
    // and ticks.
    const Json full = host.sentOf(DataMessageType::timerSync).back();
    EXPECT_EQ(full["replace"], true);
    // Three runtimes give two entries: the own "t" takes over the place of the host's "t", ahead
    // of "u".
    ASSERT_EQ(full["timers"].size(), 2u);
    EXPECT_EQ(full["timers"][0]["actionId"], "t");
    EXPECT_EQ(full["timers"][0]["runtime"]["runtimeRemainingSeconds"], 50) << "the later (own) runtime's value";
    EXPECT_EQ(full["timers"][1]["actionId"], "u");
}

} // namespace
} // namespace bruneld
