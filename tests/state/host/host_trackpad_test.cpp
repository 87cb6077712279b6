/*
 * Feeds trackpad event bodies to the processor and checks the mouse calls that come out. Moves are
 * smoothed and held until the next move arrives or 12 ms pass; scrolls, buttons and gestures act
 * at once, and a scroll end starts a glide on a timer. Fractions of a pixel or wheel unit are
 * carried to later events, so the order of events changes the numbers. Most tests use a manual
 * timer source whose clock also stamps the recorded calls; one brings its own source to play a
 * late tick, and the last goes through the host state.
 */
#include "state/host/host_trackpad.h"

#include "shared/runtime/timer_source.h"
#include "state/host_state_fixture.h"
#include "support/log_capture.h"
#include "support/recording_host_automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ticks only when told, each periodic timer once: an event loop that was blocked and catches up
// with one late tick.
class LateTickTimerSource final : public TimerSource
{
public:
    // Moving this clock fires nothing. The test calls tick() itself, which lets any amount of time
    // pass before a single tick.
    ManualClock manualClock;

    const Clock &clock() const override { return manualClock; }
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds, std::function<void()> callback) override
    {
        return add(std::move(callback));
    }
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds, std::function<void()> callback) override
    {
        return add(std::move(callback));
    }
    void tick()
    {
        // Works on a copy because a callback may start a timer, and growing m_timers during the
        // loop would break its iterators. A timer added this way waits for the next tick.
        const auto due = m_timers;
        // Looks at the flag right before the call, since an earlier callback in the same tick may
        // have cancelled this timer.
        for (const auto &timer : due)
            if (timer->active)
                timer->callback();
    }

private:
    // Shared by the list and the handle, so a callback that destroys its own handle does not free
    // the function it is running in.
    struct Timer
    {
        bool active = true;
        std::function<void()> callback;
    };
    class Handle final : public TimerHandle
    {
    public:
        explicit Handle(std::shared_ptr<Timer> timer) : m_timer(std::move(timer)) {}
        // Dropping the handle stops the timer; its entry stays in m_timers, marked inactive.
        ~Handle() override { cancel(); }
        void cancel() override { m_timer->active = false; }
        bool isActive() const override { return m_timer->active; }

    private:
        std::shared_ptr<Timer> m_timer;
    };
    std::unique_ptr<TimerHandle> add(std::function<void()> callback)
    {
        m_timers.push_back(std::make_shared<Timer>(Timer{true, std::move(callback)}));
        return std::make_unique<Handle>(m_timers.back());
    }
    std::vector<std::shared_ptr<Timer>> m_timers;
};

Json moveBody(double dx, double dy)
{
    return {{"type", "move"}, {"dx", dx}, {"dy", dy}};
}

class HostTrackpadTest : public ::testing::Test
{
protected:
    // Calls with their time in ms after the test started.
    std::vector<std::string> timedLines() const
    {
        std::vector<std::string> lines;
        for (const AutomationCall &call : automation.calls())
            lines.push_back(call.line() + " @" + std::to_string((call.at - start).count()));
        return lines;
    }
    void move(double dx, double dy) { processor.handleEvent(moveBody(dx, dy)); }

    test::LogCapture log;
    // Members are built in this order and destroyed in reverse: the start time and the automation
    // read this clock, and the processor at the end uses everything above it, so it must go first.
    ManualTimerSource timers;
    const TimePoint start = timers.now();
    RecordingHostAutomation automation{&timers.clock()};
    ProcessHostTrackpadOutputAdapter output{automation};
    std::vector<std::string> gestures;
    HostTrackpadEventProcessor processor{output, [this](const std::string &trigger) { gestures.push_back(trigger); },
                                         timers};
};

TEST_F(HostTrackpadTest, LoneMoveLeavesSmoothedOnceTheStreamPausesAndTheDrainStops)
{
    move(10, 0);
    timers.advance(8ms);
    EXPECT_THAT(automation.calls(), IsEmpty()) << "the newest move is held back";
    // 100 ms in all, but the held move leaves at 12 ms, when no other has followed it.
    timers.advance(92ms);
    // 0.72 x 10 = 7.2: 7 px now, 0.2 carried; the next stream starts smoothing from zero.
    move(10, 0);
    timers.advance(100ms);
    EXPECT_THAT(timedLines(), ElementsAre("moveMouse(7, 0) @12", "moveMouse(7, 0) @112"));
    // Nothing ticks while the trackpad is idle.
    EXPECT_EQ(timers.activeTimerCount(), 0);
    move(10, 0); // 7.2 + 0.4 carried
    timers.advance(20ms);
    EXPECT_EQ(automation.lines().back(), "moveMouse(8, 0)");
}

TEST_F(HostTrackpadTest, EachArrivingMoveSendsThePreviousAtOnce)
{
    move(10, 0);
    timers.advance(2ms);
    move(10, 0);
    timers.advance(2ms);
    move(10, -4);
    // The third x is 10 x 0.72 + 9.216 x 0.28 = 9.78, and 10.196 with the carry rounds to 10. The
    // y axis had no motion before, so -2.88 rounds to -3. The last move came at 4 ms and leaves 12
    // ms later.
    timers.advance(30ms);
    // 7.2; then 10 x 0.72 + 7.2 x 0.28 = 9.216 (+0.2); then 9.78 (+0.416) and -2.88 in y.
    EXPECT_THAT(timedLines(), ElementsAre("moveMouse(7, 0) @2", "moveMouse(9, 0) @4", "moveMouse(10, -3) @16"));
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

TEST_F(HostTrackpadTest, ZeroMoveChangesNothing)
{
    // With nothing held, a zero move does not even start the drain timer.
    move(0, 0);
    EXPECT_EQ(timers.activeTimerCount(), 0);
    move(10, 0);
    timers.advance(6ms);
    move(0, 0); // not a new arrival: the held move still leaves 12 ms after its own
    timers.advance(20ms);
    EXPECT_THAT(timedLines(), ElementsAre("moveMouse(7, 0) @12"));
}

TEST(HostTrackpadLateTicks, MotionOlderThanTheStaleLimitIsDroppedNotReplayed)
{
    LateTickTimerSource timers;
    RecordingHostAutomation automation;
    ProcessHostTrackpadOutputAdapter output{automation};
    HostTrackpadEventProcessor processor{output, {}, timers};

    processor.handleEvent(moveBody(10, 0));
    // One past the stale limit of 90 ms. The limit itself still counts as fresh, as the second
    // half shows.
    timers.manualClock.advance(91ms);
    timers.tick();
    EXPECT_THAT(automation.lines(), IsEmpty());

    // A tick between the idle and stale limits sends the held move.
    processor.handleEvent(moveBody(10, 0));
    timers.manualClock.advance(90ms);
    timers.tick();
    // 7 and not 9: the dropped move left no smoothing behind, or this one would be 7.2 + 7.2 x
    // 0.28 = 9.216.
    EXPECT_THAT(automation.lines(), ElementsAre("moveMouse(7, 0)"));
}

TEST_F(HostTrackpadTest, ScrollCarriesWheelFractionsAndReadsValuesLeniently)
{
    struct Row
    {
        const char *name;
        Json body;
        std::vector<std::string> lines;
    };
    // A pixel is 10 wheel units, and scrollMouse takes the vertical amount first. "delta" stands
    // in for a "dy" that is missing or cannot be read; text is read as a number, while true counts
    // as nothing. A scroll that comes to zero units makes no call.
    const std::vector<Row> rows = {
        {"dy 1.1", {{"type", "scroll"}, {"dx", 0}, {"dy", 1.1}}, {"scrollMouse(11, 0)"}},
        {"negative dy", {{"type", "scroll"}, {"dy", -2}}, {"scrollMouse(-20, 0)"}},
        {"no dy uses delta", {{"type", "scroll"}, {"delta", 2}}, {"scrollMouse(20, 0)"}},
        {"dy as text", {{"type", "scroll"}, {"dy", " 0.5 "}}, {"scrollMouse(5, 0)"}},
        {"unreadable dy uses delta",
         {{"type", "scroll"}, {"dy", Json::array({1})}, {"delta", 3}},
         {"scrollMouse(30, 0)"}},
        {"nothing readable", {{"type", "scroll"}, {"dx", true}, {"dy", "x"}}, {}},
        {"horizontal fractions",
         Json::array({{{"type", "scroll"}, {"dx", 0.04}},
                      {{"type", "scroll"}, {"dx", 0.04}},
                      {{"type", "scroll"}, {"dx", 0.04}},
                      {{"type", "scroll"}, {"dx", 0.04}}}),
         // 0.4 kept; 0.8 gives 1 and keeps -0.2; 0.2 kept; 0.6 gives 1.
         {"scrollMouse(0, 1)", "scrollMouse(0, 1)"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingHostAutomation fresh;
        ProcessHostTrackpadOutputAdapter adapter{fresh};
        // A processor per row, so that a fraction kept by one row cannot tip the rounding in the
        // next.
        HostTrackpadEventProcessor own{adapter, {}, timers};
        // An array stands for several events sent to the same processor, which is what lets
        // fractions add up.
        if (row.body.is_array())
            for (const Json &body : row.body)
                own.handleEvent(body);
        else
            own.handleEvent(row.body);
        EXPECT_EQ(fresh.lines(), row.lines);
    }
}

TEST_F(HostTrackpadTest, ScrollEndGlidesWithDecayingVelocityUntilItFades)
{
    // There is no "velocityY", so "velocity" gives the vertical speed.
    processor.handleEvent({{"type", "scroll_end"}, {"velocityX", 0}, {"velocity", 1000}});
    timers.advance(16ms);
    // 1000 x e^(-6.5 x 0.016) x 0.016 s = 14.4 px = 144 wheel units.
    EXPECT_THAT(timedLines(), ElementsAre("scrollMouse(144, 0) @16"));
    // The velocity falls under 0.01 at 1.7712 s: the tick at 1776 ms ends the glide.
    timers.advance(1760ms - 16ms);
    // At 1760 ms the glide is still alive; its end at the next tick also stops the timer.
    EXPECT_EQ(timers.activeTimerCount(), 1);
    timers.advance(16ms);
    EXPECT_EQ(timers.activeTimerCount(), 0);
    int total = 0;
    for (const AutomationCall &call : automation.calls())
        total += std::stoi(call.arguments[0]);
    // 160 x e^-0.104 / (1 - e^-0.104) = 1459.6 units in all, the fractions carried.
    EXPECT_NEAR(total, 1460, 1);
}

TEST_F(HostTrackpadTest, GlideStartsOnlyAboveTheLimitAndAScrollStopsIt)
{
    // The limit of 0.01 is on the size of the velocity, so small negative values do not start a
    // glide either.
    processor.handleEvent({{"type", "scroll_end"}, {"velocityX", 0.009}, {"velocityY", -0.009}});
    EXPECT_EQ(timers.activeTimerCount(), 0);

    processor.handleEvent({{"type", "scroll_end"}, {"velocityX", -500}, {"velocityY", 0}});
    // -500 x e^-0.104 x 0.016 s = -7.2 px, or -72 units, on the horizontal axis.
    timers.advance(16ms);
    EXPECT_THAT(automation.lines(), ElementsAre("scrollMouse(0, -72)"));
    // A scroll of zero sends nothing itself but still ends the glide, like a finger put down.
    processor.handleEvent({{"type", "scroll"}, {"dy", 0}});
    timers.advance(500ms);
    EXPECT_EQ(automation.calls().size(), 1u);
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

TEST_F(HostTrackpadTest, ButtonsPressReleaseAndClick)
{
    struct Row
    {
        Json body;
        std::vector<std::string> lines;
    };
    // A missing or unreadable button is the left one, and a missing or unknown action is a single
    // click. Names must match exactly, so "RIGHT" falls back to left. A double click is two clicks
    // in a row.
    const std::vector<Row> rows = {
        {{{"type", "button"}, {"button", "right"}, {"action", "doubleClick"}},
         {"clickMouse(right)", "clickMouse(right)"}},
        {{{"type", "button"}, {"button", "right"}}, {"clickMouse(right)"}},
        {{{"type", "button"}}, {"clickMouse(left)"}},
        {{{"type", "button"}, {"button", "left"}, {"action", "down"}}, {"setMouseButton(left, down)"}},
        {{{"type", "button"}, {"button", "left"}, {"action", "up"}}, {"setMouseButton(left, up)"}},
        {{{"type", "button"}, {"button", "RIGHT"}, {"action", "tripleClick"}}, {"clickMouse(left)"}},
        {{{"type", "button"}, {"button", 5}, {"action", Json::array()}}, {"clickMouse(left)"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.body.dump());
        automation.clear();
        processor.handleEvent(row.body);
        EXPECT_EQ(automation.lines(), row.lines);
    }
}

TEST_F(HostTrackpadTest, GesturesWithATriggerReachTheCallback)
{
    processor.handleEvent({{"type", "gesture"}, {"trigger", "secondaryClick"}, {"timestamp", 1700000000000}});
    processor.handleEvent({{"type", "gesture"}, {"trigger", ""}});
    processor.handleEvent({{"type", "gesture"}});
    // A number is read as text and passed on as "3"; the empty and the missing trigger before it
    // are not.
    processor.handleEvent({{"type", "gesture"}, {"trigger", 3}});
    EXPECT_THAT(gestures, ElementsAre("secondaryClick", "3"));
    // The processor moves no mouse for a gesture; what it does is up to the callback.
    EXPECT_THAT(automation.calls(), IsEmpty());
}

TEST_F(HostTrackpadTest, BadBodiesAndFailingOutputAreDroppedQuietly)
{
    // Not an object, an unknown type, no type, or a type that is not text: none of them is taken
    // for a move, even with a "dx" present.
    for (const Json &body : {Json(), Json::array({1}), Json("move"), Json{{"type", "swipe"}}, Json{{"dx", 5}},
                             Json{{"type", Json::object()}, {"dx", 5}}})
        processor.handleEvent(body);
    timers.advance(100ms);
    EXPECT_THAT(automation.calls(), IsEmpty());

    // An absurd move is cut to one gesture step (4000 px, smoothed) and carries nothing on.
    move(1e300, -1e300);
    // Longer than the 12 ms hold, so the big move leaves and its stream ends. 4000 x 0.72 = 2880,
    // and the next move starts smoothing from zero.
    timers.advance(20ms);
    move(10, 0);
    timers.advance(20ms);
    EXPECT_THAT(automation.lines(), ElementsAre("moveMouse(2880, -2880)", "moveMouse(7, 0)"));
    EXPECT_TRUE(log.contains("[Trackpad] Cut an oversized \"move\" event to one gesture step"));

    automation.failWith("clickMouse", "no display");
    // The failing call ends in the log; handleEvent returns as usual, so one bad output does not
    // stop later events.
    processor.handleEvent({{"type", "button"}});
    EXPECT_TRUE(log.contains("[Trackpad] Click failed: no display"));
}

TEST_F(HostTrackpadTest, OneScrollOrFlingNeverScrollsMoreThanAFewScreens)
{
    // 4000 px per step at 10 units a pixel; 1e300 used to become INT_MAX units.
    processor.handleEvent({{"type", "scroll"}, {"dx", -1e300}, {"dy", 1e300}});
    // A huge number given as text meets the same cut as one given as a number.
    processor.handleEvent({{"type", "scroll"}, {"delta", "1e308"}});
    EXPECT_THAT(automation.lines(), ElementsAre("scrollMouse(40000, -40000)", "scrollMouse(40000, 0)"));

    // A fling glides at most as fast as 20,000 px/s and fades like any other.
    automation.clear();
    processor.handleEvent({{"type", "scroll_end"}, {"velocityY", 1e300}});
    // From 20,000 px/s the velocity falls under 0.01 after ln(2,000,000) / 6.5 = 2.23 s, so 3 s is
    // enough for the glide to end by itself.
    timers.advance(3000ms);
    EXPECT_EQ(timers.activeTimerCount(), 0);
    long long total = 0;
    for (const AutomationCall &call : automation.calls())
        total += std::stoll(call.arguments[0]);
    // 20000 px/s decaying at 6.5/s covers about 3,000 px: 30,000 units.
    EXPECT_NEAR(double(total), 20000.0 / 6.5 * 10, 2000);
}

TEST_F(HostTrackpadTest, ResetStopsPendingMovesAndTheGlideButKeepsRemainders)
{
    processor.handleEvent({{"type", "scroll"}, {"dx", 0.04}}); // 0.4 units kept
    processor.handleEvent({{"type", "scroll_end"}, {"velocityY", 1000}});
    move(10, 0);
    // Comes with a move held and a glide running, and both must end without sending anything.
    processor.reset();
    timers.advance(500ms);
    EXPECT_THAT(automation.calls(), IsEmpty());
    EXPECT_EQ(timers.activeTimerCount(), 0);

    // 0.4 kept from before the reset plus 0.4 now is 0.8, which rounds to one unit. Without the
    // remainder, 0.4 would make no call.
    processor.handleEvent({{"type", "scroll"}, {"dx", 0.04}});
    EXPECT_THAT(automation.lines(), ElementsAre("scrollMouse(0, 1)"));
}

// The host state hands the served phone's trackpad events over and resets on disconnect.
using HostTrackpadWiringTest = test::HostStateTest;

TEST_F(HostTrackpadWiringTest, TrackpadEventsOfTheServedPhoneReachTheMouseUntilItLeaves)
{
    startHosting();
    auto phone = connectPhone();
    pairAndApprove(*phone, "mob-1");
    // The peer is used right below, so a failed pairing must stop the test here.
    ASSERT_NE(peer, nullptr);
    peer->openChannel();

    const auto send = [&](Json body) {
        Q_EMIT peer->messageReceived(
            DataChannelMessage{.type = DataMessageType::trackpadEvent, .data = std::move(body)});
    };
    // Both "dy" and "delta" are present, and "dy" alone is used: 11 units, not 22.
    send({{"type", "scroll"}, {"dx", 0}, {"dy", 1.1}, {"delta", 1.1}});
    send({{"type", "gesture"}, {"trigger", "tap"}});
    const std::vector<std::string> expected{"scrollMouse(11, 0)", "sendMouseAction(leftClick, 1)"};
    EXPECT_EQ(automation.lines(), expected) << "a gesture runs its mouse operation";

    // No manual time passes between this move and the disconnect, so it is still held when the
    // phone leaves.
    send(moveBody(10, 0));
    test::runTask(phone->client.disconnect());
    // The host learns of the disconnect through the event loop, so this waits for it before time
    // moves on.
    ASSERT_TRUE(waitUntil([&] { return !currentDeviceId(*host); }));
    // Well past the 12 ms after which the held move would have been sent.
    timers.advance(50ms);
    EXPECT_EQ(automation.lines(), expected) << "the held move died with the session";
}

} // namespace
} // namespace bruneld
