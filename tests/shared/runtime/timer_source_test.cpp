/*
 * Runs callbacks through both timer sources. ManualTimerSource fires them inside advance(), with
 * now() set to each timer's own due time, while the system source needs a running event loop. The
 * returned handle controls its timer: cancelling or destroying it stops the callback.
 */
#include "shared/runtime/timer_source.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <string>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

TEST(ManualTimerSource, FiresDueTimersInOrderAtTheirOwnTimes)
{
    ManualTimerSource timers(fromEpochMs(0));
    std::vector<std::string> fired;
    auto late = timers.singleShot(30ms, [&] { fired.push_back("late@" + std::to_string(toEpochMs(timers.now()))); });
    auto tick = timers.periodic(10ms, [&] { fired.push_back("tick@" + std::to_string(toEpochMs(timers.now()))); });
    auto never = timers.singleShot(100ms, [&] { fired.push_back("never"); });

    timers.advance(35ms);
    // Two timers are due at 30 ms; the one-shot, started first, fires first.
    EXPECT_EQ(fired, (std::vector<std::string>{"tick@10", "tick@20", "late@30", "tick@30"}));
    EXPECT_EQ(toEpochMs(timers.now()), 35);
    EXPECT_FALSE(late->isActive());
    EXPECT_TRUE(tick->isActive());

    never.reset(); // destroying the handle cancels
    tick->cancel();
    timers.advance(200ms);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

TEST(ManualTimerSource, CallbackMayCancelItselfAndStartNewTimers)
{
    ManualTimerSource timers;
    int ticks = 0;
    std::unique_ptr<TimerHandle> follow;
    std::unique_ptr<TimerHandle> tick;
    // The second tick, at 10 ms, destroys its own handle while its callback runs and starts a
    // timer due at 11 ms. The same advance must still reach that one, so 2 + 100 gives 102.
    tick = timers.periodic(5ms, [&] {
        if (++ticks == 2) {
            tick.reset();
            follow = timers.singleShot(1ms, [&] { ticks += 100; });
        }
    });
    timers.advance(50ms);
    EXPECT_EQ(ticks, 102);
}

TEST(SystemTimerSource, RunsOnTheEventLoop)
{
    bool fired = false;
    auto handle = TimerSource::system().singleShot(1ms, [&] { fired = true; });
    // Waiting this way runs the event loop, without which the timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 5000));
    EXPECT_FALSE(handle->isActive());
}

} // namespace
} // namespace bruneld
