/*
 * Runs macro steps and periodic actions through the engine on a manual timer source and checks
 * what they leave behind: log lines, recorded automation calls, scraper requests and live timers.
 * A fixture test installs its actions, starts one by id, advances time and then looks, so nothing
 * waits in real time. Step timers and periodic timers outlive the action that started them and are
 * found again by label, so two actions with different ids but one label share a timer. The first
 * test needs no engine and checks the plain readers of task fields.
 */
#include "state/engine/action_tasks.h"

#include "action_engine_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {

// The tests' way to the engine's step and periodic timers.
struct ActionEngineParts
{
    static bool hasTaskTimer(const ActionEngine &engine, const std::string &label)
    {
        return engine.hasTaskTimer(label);
    }
    static bool hasPeriodicTimer(const ActionEngine &engine, const std::string &label)
    {
        return engine.hasPeriodicTimer(label);
    }
};

namespace {

using namespace std::chrono_literals;
using test::makeAction;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ActionTasksTest = test::ActionEngineFixture;

TEST(ActionTaskReaders, WholeNumbersAndIntervals)
{
    // Pieces are trimmed and the second argument caps how many come back, so "c" is cut off.
    EXPECT_THAT(splitKeySequence("a, b ,,c", 2), ElementsAre("a", "b"));
    EXPECT_THAT(splitKeySequence(" , ", 32), IsEmpty());

    struct Row
    {
        const char *name;
        Json task;
        std::chrono::milliseconds periodic;
        std::chrono::milliseconds stepTimer;
    };
    // "interval" counts minutes and "duration" seconds. A missing or not whole value gives the
    // defaults, 5 minutes and 60 s; 1.5 is not rounded. Zero and below stop at a floor of 1 s for
    // the interval and 0 s for the duration.
    const std::vector<Row> rows = {
        {"absent", Json::object(), 5min, 60s},
        {"numbers", {{"interval", 2}, {"duration", 3}}, 2min, 3s},
        {"text", {{"interval", " 7 "}, {"duration", "9"}}, 7min, 9s},
        {"not whole", {{"interval", 1.5}, {"duration", "abc"}}, 5min, 60s},
        {"zero", {{"interval", 0}, {"duration", 0}}, 1s, 0s},
        {"negative", {{"interval", -3}, {"duration", -5}}, 1s, 0s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(periodicTaskInterval(row.task), row.periodic);
        EXPECT_EQ(stepTimerDelay(row.task), row.stepTimer);
    }
}

TEST_F(ActionTasksTest, StepTimerLogsAndRunsItsCompletionAction)
{
    // The completion id " k " still finds "k", so blanks around it do not matter.
    useActions(
        {makeAction(
             "m", "Brew", ActionKind::macro,
             {{"tasks",
               Json::array({{{"kind", "timer"}, {"duration", 3}, {"label", "Tea"}, {"completionActionId", " k "}}})}}),
         makeAction("k", "Ding", ActionKind::keystroke, {{"value", "f9"}})});
    auto started = run("m");
    // Covers the pause after the macro's one step, so the macro ends here while the timer has 2900
    // ms of its 3 s left.
    timers.advance(100ms);
    EXPECT_EQ(started.outcome(), "ok: Macro executed: Brew") << "the timer does not hold up its macro";
    EXPECT_TRUE(log.contains("[Host] Timer started: Tea for 3 sec"));
    EXPECT_THAT(automation.lines(), IsEmpty());
    EXPECT_TRUE(ActionEngineParts::hasTaskTimer(*engine, "Tea"));
    // 100 + 2899 = 2999 ms, one short of the end; the next millisecond must fire it.
    timers.advance(2899ms);
    EXPECT_THAT(automation.lines(), IsEmpty());
    timers.advance(1ms);
    EXPECT_TRUE(log.contains("[Host] Timer finished: Tea"));
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(f9)"));
}

TEST_F(ActionTasksTest, StepTimerOfTheSameLabelReplacesTheEarlierOne)
{
    const auto timerTask = [](int seconds) {
        return Json{{"kind", "timer"}, {"duration", seconds}, {"label", "Same"}, {"completionActionId", "k"}};
    };
    useActions({makeAction("a", "A", ActionKind::macro, {{"tasks", Json::array({timerTask(2)})}}),
                makeAction("b", "B", ActionKind::macro, {{"tasks", Json::array({timerTask(5)})}}),
                makeAction("k", "Ding", ActionKind::keystroke, {{"value", "f9"}})});
    run("a");
    run("b");
    // Passes both due times, 2 s and 5 s. Without the replacement the keystroke would be recorded
    // twice.
    timers.advance(10s);
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(f9)"));
}

TEST_F(ActionTasksTest, StepTimerCompletionBackIntoARunningActionIsCircular)
{
    // The macro starts a 0-second timer whose completion is the macro itself: while the macro
    // still runs that is a cycle (logged); once it has ended it runs again.
    useActions({makeAction(
        "m", "Loop", ActionKind::macro,
        {{"tasks",
          Json::array({{{"kind", "keystroke"}, {"keys", "a"}},
                       {{"kind", "timer"}, {"duration", 0}, {"label", "Soon"}, {"completionActionId", "m"}}})}})});
    auto first = run("m");
    timers.advance(100ms); // the step timer starts after the first task's pause and fires at once
    EXPECT_TRUE(
        log.contains("[Host] Timer task completion action error: The action \"m\" would run itself again through its "
                     "links. Change its linked actions in the editor. (Exception: Circular action "
                     "reference: m)"));
    // The pause after the timer step still had to pass before the macro could end.
    timers.advance(100ms);
    EXPECT_EQ(first.outcome(), "ok: Macro executed: Loop");
    // The one call is the keystroke step of the single run; a nested run would have added a
    // second.
    EXPECT_EQ(automation.calls().size(), 1u);

    useActions(
        {makeAction(
             "m", "Later", ActionKind::macro,
             {{"tasks",
               Json::array({{{"kind", "timer"}, {"duration", 1}, {"label", "Late"}, {"completionActionId", "k"}}})}}),
         makeAction("k", "Key", ActionKind::keystroke, {{"value", "b"}})});
    automation.clear();
    run("m");
    timers.advance(1s);
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(b)"));
}

TEST_F(ActionTasksTest, StepScrapingOnlyLogs)
{
    // The second step gives its address under "value", which works like "url". The third has no
    // selector and is skipped, so three steps make two requests.
    useActions({makeAction(
        "m", "Scrape steps", ActionKind::macro,
        {{"tasks",
          Json::array(
              {{{"kind", "scraping"}, {"url", "https://x.test"}, {"selector", "h1"}},
               {{"kind", "scraping"}, {"value", "https://x.test"}, {"selector", "ul"}, {"displayMode", "cards"}},
               {{"kind", "scraping"}, {"url", "https://x.test"}}})}})});
    scraper->text = "Hello";
    EXPECT_EQ(outcomeOf("m"), "ok: Macro executed: Scrape steps");
    EXPECT_TRUE(log.contains("[Host] Scraping result from https://x.test (h1): Hello"));
    EXPECT_TRUE(log.contains("[Host] Scraping cards from https://x.test (ul): 0"));
    EXPECT_EQ(scraper->requests.size(), 2u);

    scraper->failure = "Timed out";
    EXPECT_EQ(outcomeOf("m"), "ok: Macro executed: Scrape steps") << "a failed step fetch is no failure";
    EXPECT_TRUE(log.contains("[Host] Scraping error: Timed out"));
}

TEST_F(ActionTasksTest, PeriodicTaskTicksUntilReplaced)
{
    // Both actions carry the label "Backup", so the second one's timer takes the place of the
    // first one's.
    useActions({makeAction("p", "Backup", ActionKind::periodic, {{"interval", 1}}),
                makeAction("fast", "Backup", ActionKind::periodic, {{"interval", 0}})});
    EXPECT_EQ(outcomeOf("p"), "ok: Executed: Backup");
    EXPECT_TRUE(ActionEngineParts::hasPeriodicTimer(*engine, "Backup"));
    log.lines();
    timers.advance(3min);
    const auto ticks = [&] {
        return std::count(log.lines().begin(), log.lines().end(), "[Host] Executing periodic task: Backup");
    };
    EXPECT_EQ(ticks(), 3);

    // A replacement with interval 0 cancels the first and runs once a second, not in a spin.
    EXPECT_EQ(outcomeOf("fast"), "ok: Executed: Backup");
    // The log still holds the earlier ticks, so only the difference counts.
    const auto before = ticks();
    timers.advance(5s);
    EXPECT_EQ(ticks() - before, 5);
    // One timer left means that the one-minute timer was cancelled, not just outpaced.
    EXPECT_EQ(timers.activeTimerCount(), 1);
}

} // namespace
} // namespace bruneld
