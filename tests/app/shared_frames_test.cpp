#include "app/shared_frames.h"

#include "shared/runtime/timer_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

TEST(SharedFramesTest, AFrameIsTheWholeNumberOfTicksClosestToItsInterval)
{
    const struct
    {
        std::chrono::milliseconds tick, interval;
        int ticks;
    } cases[] = {
        {33ms, 33ms, 1}, {33ms, 66ms, 2}, {31ms, 66ms, 2}, {50ms, 66ms, 1},
        {16ms, 66ms, 4}, {66ms, 33ms, 1}, {0ms, 66ms, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ticksPerFrame(c.tick, c.interval), c.ticks) << c.tick.count() << " / " << c.interval.count();
}

// Animations of one source run on one timer at the fastest interval, each on its own share of
// the ticks, so that their frames coincide; the timer follows who comes and goes.
TEST(SharedFramesTest, AnimationsShareTheTicksOfTheFastest)
{
    ManualTimerSource timers;
    std::vector<char> calls;
    auto slow = sharedFrames(timers, 66ms, [&] { calls.push_back('s'); });
    EXPECT_EQ(timers.activeTimerCount(), 1);
    timers.advance(66ms);
    EXPECT_EQ(calls, std::vector<char>{'s'});

    calls.clear();
    auto fast = sharedFrames(timers, 33ms, [&] { calls.push_back('f'); });
    EXPECT_EQ(timers.activeTimerCount(), 1);
    timers.advance(132ms);
    // Every slow frame falls on a fast one.
    EXPECT_EQ(calls, (std::vector<char>{'f', 's', 'f', 'f', 's', 'f'}));

    calls.clear();
    fast.reset();
    EXPECT_EQ(timers.activeTimerCount(), 1);
    timers.advance(132ms);
    EXPECT_EQ(calls, (std::vector<char>{'s', 's'}));

    slow->cancel();
    EXPECT_FALSE(slow->isActive());
    EXPECT_EQ(timers.activeTimerCount(), 0);
    timers.advance(132ms);
    EXPECT_EQ(calls.size(), 2u);
}

// A callback may end another animation's frames; the frames of a source that is gone end with
// it, and a new source in its place runs a timer of its own.
TEST(SharedFramesTest, FramesEndedInACallbackAndSourcesReplacedKeepTicking)
{
    std::optional<ManualTimerSource> timers(std::in_place);
    std::unique_ptr<TimerHandle> first, second;
    int firstCalls = 0, secondCalls = 0;
    first = sharedFrames(*timers, 33ms, [&] {
        ++firstCalls;
        second.reset();
    });
    second = sharedFrames(*timers, 33ms, [&] { ++secondCalls; });
    timers->advance(99ms);
    EXPECT_EQ(firstCalls, 3);
    EXPECT_EQ(secondCalls, 0);

    // A new source in the old one's place, while a handle of the old one lives on (as a widget
    // may outlive a test's clock).
    timers.reset();
    timers.emplace();
    auto later = sharedFrames(*timers, 33ms, [&] { ++secondCalls; });
    timers->advance(66ms);
    EXPECT_EQ(secondCalls, 2);
    EXPECT_EQ(firstCalls, 3); // its frames ended with its source
    EXPECT_FALSE(first->isActive());
    later.reset();
    first.reset();
}

} // namespace
} // namespace bruneld
