/*
 * Checks the stick's position logic and the drive that sends a held direction again and again. A
 * move is turned into a knob offset and a direction; a new direction with a target is sent at once
 * and then at a fixed period, until the stick returns to the centre, changes direction or is
 * reset. Manual timers supply the time, so each send can be checked to the millisecond. The drive
 * asks for targets and sends through two callbacks, which the fixture ties to a payload and a
 * list.
 */
#include "shared/gestures/key_logic_stick_drive.h"

#include "shared/gestures/key_logic_trigger_target.h"
#include "shared/payloads/key_logic_payload.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

TEST(KeyLogicStickPosition, DeadZoneRimAndDirection)
{
    // A 200 x 200 phone tile: radius 44, so the default dead zone 0.26 ends at 11.44 px.
    const double r = keyLogicPhoneStickRadius({200, 200});
    EXPECT_DOUBLE_EQ(r, 44);
    // The wider tile gets the same radius, so the extra width does not count.
    EXPECT_DOUBLE_EQ(keyLogicPhoneStickRadius({300, 200}), 44);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With a dead zone of 0.25 the limit is 0.25 times 44, exactly 11, and the limit itself counts
    // as a direction. Beyond the rim the knob keeps its direction and is scaled back: -60, -80 is
    // 100 long, so it is multiplied by 0.44 and becomes -26.4, -35.2. An offset that is not a
    // number puts the knob in the centre.
    const struct
    {
        const char *name;
        QPointF offset;
        double deadZone;
        QPointF knob;
        std::optional<std::string_view> trigger;
    } rows[] = {
        {"11 px is inside", {11, 0}, 0.26, {11, 0}, std::nullopt},
        {"12 px is a direction", {12, 0}, 0.26, {12, 0}, "right"},
        {"12 px up", {0, -12}, 0.26, {0, -12}, "up"},
        {"exactly the dead zone counts", {11, 0}, 0.25, {11, 0}, "right"},
        {"beyond the rim stays on it", {100, 0}, 0.26, {44, 0}, "right"},
        {"beyond the rim, aslant", {-60, -80}, 0.26, {-26.4, -35.2}, "upLeft"},
        {"on the rim", {0, 44}, 0.26, {0, 44}, "down"},
        {"centre", {0, 0}, 0.26, {0, 0}, std::nullopt},
        {"not a number", {nan, 3}, 0.26, {0, 0}, std::nullopt},
    };
    for (const auto &row : rows) {
        const KeyLogicStickPosition position = keyLogicStickPosition(row.offset, r, row.deadZone);
        EXPECT_NEAR(position.knobOffset.x(), row.knob.x(), 1e-9) << row.name;
        EXPECT_NEAR(position.knobOffset.y(), row.knob.y(), 1e-9) << row.name;
        EXPECT_EQ(position.trigger, row.trigger) << row.name;
    }
    EXPECT_EQ(keyLogicStickPosition({10, 0}, 0, 0.26).trigger, std::nullopt);
}

// A stick on a 200 x 200 tile whose sends are recorded with the time they happened.
class StickFixture : public ::testing::Test
{
protected:
    // Each entry is the trigger and the milliseconds since the start, such as up@160.
    std::vector<std::string> sent;
    Json payload = {{"controlSurface", "stick3d"}, {"upActionId", "act-up"}};
    ManualTimerSource timers;
    TimePoint start = timers.now();
    // Declared after the payload, the timers and the start time, which its callbacks use. The
    // callbacks read the payload when called, so a test can change it during a repeat.
    KeyLogicStickDrive stick{timers, [this](std::string_view t) { return keyLogicHasTriggerTarget(payload, t); },
                             [this](std::string_view t) {
                                 const auto ms =
                                     std::chrono::duration_cast<std::chrono::milliseconds>(timers.now() - start);
                                 sent.push_back(std::string(t) + "@" + std::to_string(ms.count()));
                             }};
    static constexpr double r = 44;

    // Reads the dead zone and the period from the payload anew at each move.
    KeyLogicStickDrive::Change move(QPointF offset)
    {
        return stick.move(offset, r, keyLogicStickDeadZone(payload),
                          std::chrono::milliseconds(keyLogicStickRepeatMs(payload)));
    }
};

TEST_F(StickFixture, HeldDirectionRepeatsAndASwitchRestartsIt)
{
    EXPECT_EQ(move({0, -30}), KeyLogicStickDrive::Change::sent);
    // The first send comes with the move itself, the others every 160 ms after it.
    timers.advance(480ms);
    EXPECT_EQ(sent, (std::vector<std::string>{"up@0", "up@160", "up@320", "up@480"}));

    // Within the same sector nothing extra goes out and the repeat keeps its beat.
    timers.advance(50ms);
    EXPECT_EQ(move({3, -40}), KeyLogicStickDrive::Change::none);
    timers.advance(110ms);
    EXPECT_EQ(sent.back(), "up@640");

    // upRight has no id of its own; it falls back to up. One change, so one selection click.
    sent.clear();
    timers.advance(20ms);
    // The clock stands at 480 + 50 + 110 + 20 = 660. The change sends at once and starts a new
    // beat from there, so 820 and 980 follow and not 800.
    EXPECT_EQ(move({30, -30}), KeyLogicStickDrive::Change::sent);
    EXPECT_EQ(stick.activeTrigger(), "upRight");
    timers.advance(320ms);
    EXPECT_EQ(sent, (std::vector<std::string>{"upRight@660", "upRight@820", "upRight@980"}));

    // Lifting stops the repeat at once and centres the knob.
    stick.reset();
    EXPECT_FALSE(stick.repeating());
    EXPECT_EQ(stick.knobOffset(), QPointF(0, 0));
    EXPECT_EQ(stick.activeTrigger(), std::nullopt);
    timers.advance(1s);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

TEST_F(StickFixture, DeadZoneAndDirectionsWithoutTarget)
{
    // The offset 5, 5 is about 7.1 long, inside the 11.44 of the dead zone.
    EXPECT_EQ(move({5, 5}), KeyLogicStickDrive::Change::none);
    // A direction without a target is still displayed as active, but nothing is sent and no repeat
    // starts.
    EXPECT_EQ(move({-30, 0}), KeyLogicStickDrive::Change::shown); // left has no target
    EXPECT_EQ(stick.activeTrigger(), "left");
    EXPECT_FALSE(stick.repeating());
    EXPECT_EQ(move({0, -30}), KeyLogicStickDrive::Change::sent);
    // Back inside the dead zone the repeat ends, so the second that follows adds no send.
    EXPECT_EQ(move({4, 0}), KeyLogicStickDrive::Change::released);
    EXPECT_FALSE(stick.repeating());
    timers.advance(1s);
    EXPECT_EQ(sent, (std::vector<std::string>{"up@0"}));
}

TEST_F(StickFixture, RepeatPeriodFromThePayloadAndLatestTarget)
{
    // A number written as text is accepted, and 5 is raised to 40 ms, as the sends show.
    payload["repeatMs"] = "5";
    move({0, -30});
    timers.advance(80ms);
    EXPECT_EQ(sent, (std::vector<std::string>{"up@0", "up@40", "up@80"}));
    stick.reset();

    sent.clear();
    // The upper end is limited too: 5000 becomes 1000 ms. The clock already stands at 80, so the
    // sends come at 80, 1080 and 2080.
    payload["repeatMs"] = 5000;
    move({0, -30});
    // A running repeat keeps its period; its target is asked again at every tick.
    payload["repeatMs"] = 40;
    timers.advance(2000ms);
    EXPECT_EQ(sent, (std::vector<std::string>{"up@80", "up@1080", "up@2080"}));
    // Without a target the next ticks send nothing, but the repeat itself goes on until the stick
    // moves or is reset.
    payload.erase("upActionId");
    timers.advance(2000ms);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_TRUE(stick.repeating());
}

TEST(KeyLogicStickDrive, DestroyedDriveLeavesNoTimer)
{
    ManualTimerSource timers;
    int sends = 0;
    {
        // The inner scope destroys the drive in the middle of a repeat. Its timer must go with it,
        // since a later tick would call into a destroyed object; the one send counted is the
        // immediate one of the move.
        KeyLogicStickDrive stick(
            timers, [](std::string_view) { return true; }, [&](std::string_view) { ++sends; });
        stick.move({0, -30}, 44, 0.26, 160ms);
        EXPECT_EQ(timers.activeTimerCount(), 1);
    }
    EXPECT_EQ(timers.activeTimerCount(), 0);
    timers.advance(1s);
    EXPECT_EQ(sends, 1);
}

} // namespace
} // namespace bruneld
