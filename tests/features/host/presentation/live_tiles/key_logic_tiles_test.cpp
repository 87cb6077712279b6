// The wheel and stick tiles with the mouse: what they send to the engine and what they feel.

#include "features/host/presentation/live_tiles/key_logic_tile_parts.h"
#include "features/host/presentation/live_tiles/stick_tile.h"
#include "features/host/presentation/live_tiles/stick_tile_parts.h"
#include "features/host/presentation/live_tiles/wheel_tile.h"
#include "features/host/presentation/live_tiles/wheel_tile_parts.h"
#include "features/host/presentation/window/modal_card.h"

#include "features/host/presentation/live_tiles/live_tile_fixture.h"
#include "features/host/presentation/open_cards.h"

#include <gmock/gmock.h>

#include <QLabel>

#include <cmath>
#include <numbers>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives wheel and stick tiles with synthetic mouse events and checks the runs that reach the
// recording automation, the recorded haptics and the tile's inner state. The base class puts a
// profile of three keystroke actions into the host and stores the tile's own action beside them
// before a tile is handed its inputs. Drags then go through the tile into runs, which are started
// without waiting, so run counts are read after waiting for them to arrive. Repeats and animations
// advance on the manual clock. The automation's lines and the haptic calls pile up within a test,
// so a count covers what came before unless the automation is cleared.
constexpr double pi = std::numbers::pi;
// The lines the automation records for the three targets. They carry the hotkey and not the action
// id, so the hotkeys in the profile must stay in step with them.
const std::string right = "sendKeystroke(ctrl+right)";
const std::string left = "sendKeystroke(ctrl+left)";
const std::string tap = "sendKeystroke(space)";

ActionDefinition keystroke(std::string id, std::string hotkey)
{
    return {.id = std::move(id), .label = hotkey, .payload = Json{{"value", hotkey}}};
}

class KeyLogicTileTest : public LiveTileTest
{
protected:
    void SetUp() override
    {
        startHosting();
        // Added without being made active, so a test that relies on the active profile has to set
        // it itself.
        addProfile(false);
    }

    void addProfile(bool primary)
    {
        // The ids "cw", "ccw" and "tap" are what the tests name in a tile's payload as targets.
        Profile profile{
            .id = "prof-keys",
            .name = "Keys",
            .actions = {keystroke("cw", "ctrl+right"), keystroke("ccw", "ctrl+left"), keystroke("tap", "space")},
            .isPrimary = primary,
            .focusBeforeAction = false};
        runTask(host->addProfile(profile));
        if (primary)
            runTask(host->setActiveProfile("prof-keys"));
    }

    // The tile's action, stored in the profile too: the engine runs what it finds there.
    LiveTileInputs inputs(Json payload, std::string profileId = "prof-keys")
    {
        // The id stays the same from call to call, so handing a tile new inputs later in a test
        // replaces the stored action. The profile id passed in goes just into the result: the
        // action is stored in "prof-keys" even when that id is empty.
        const ActionDefinition dial{.id = "dial",
                                    .label = "Dial",
                                    .kind = ActionKind::keyLogic,
                                    .iconCodePoint = 0xE5D5,
                                    .payload = std::move(payload)};
        for (const Profile &profile : host->profiles()) {
            if (profile.id != "prof-keys")
                continue;
            std::vector<ActionDefinition> actions = profile.actions;
            // Drops the copy from an earlier call; without this a second call would leave two
            // actions with the id "dial" in the profile.
            std::erase_if(actions, [](const ActionDefinition &action) { return action.id == "dial"; });
            actions.push_back(dial);
            runTask(host->updateProfile(profile.copyWith({.actions = actions})));
        }
        return {.action = dial, .accent = QColor(0x00, 0xA7, 0xA0), .profileId = std::move(profileId)};
    }

    // Runs are started without waiting: let them reach the automation.
    void expectRuns(const std::string &line, int count)
    {
        // Waits for at least the count, then settles and compares exactly, so a late run is not
        // missed and a surplus one still fails. With an unchanged count the wait ends at once and
        // the check becomes "nothing more was sent".
        EXPECT_TRUE(waitUntil([&] { return runsOf(line) >= count; }, 2000)) << line;
        settleEvents();
        EXPECT_EQ(runsOf(line), count) << line;
    }

    // A point on a circle, rounded to whole pixels. Since y grows downwards, 0 degrees is to the
    // right and positive degrees go clockwise. Rounding moves the point by up to 0.71 pixel: about
    // 1 degree at radius 40 but 0.04 degrees at radius 1000, which is why drags end far out and
    // the tolerance is 0.05.
    static QPoint at(QPointF centre, double radius, double degrees)
    {
        const double angle = degrees * pi / 180;
        return (centre + QPointF(radius * std::cos(angle), radius * std::sin(angle))).toPoint();
    }
};

// --- wheel ---

TEST_F(KeyLogicTileTest, WheelPillShowsTheThresholdInWholeDegrees)
{
    const struct
    {
        const char *name;
        Json threshold;
        const char *pill;
    } rows[] = {
        {"absent", nullptr, "18 deg"},   {"above the bound", 200, "96 deg"}, {"numeric text", "12.4", "12 deg"},
        {"below the bound", 2, "6 deg"}, {"half", 20.5, "21 deg"},
    };
    for (const auto &row : rows) {
        Json payload{{"controlSurface", "wheel"}};
        // A null threshold stands for a payload without the key, not for a key holding null.
        if (!row.threshold.is_null())
            payload["stepThreshold"] = row.threshold;
        auto *wheel = makeTile<WheelTile>(LiveTileKind::wheel, inputs(payload), {200, 200});
        ASSERT_TRUE(wheel);
        EXPECT_EQ(wheel->pillText(), QString::fromLatin1(row.pill)) << row.name;
        // The next row's tile goes to the same place in the window, so this one is removed first.
        delete wheel;
    }
}

TEST_F(KeyLogicTileTest, WheelSendsOneStepPerThresholdAndKeepsTheRest)
{
    auto *wheel = makeTile<WheelTile>(LiveTileKind::wheel,
                                      inputs({{"controlSurface", "wheel"}, {"clockwiseActionId", "cw"}}), {200, 200});
    ASSERT_TRUE(wheel);
    const QPointF centre = wheel->squareRect().center();
    QTest::mousePress(wheel, Qt::LeftButton, {}, at(centre, 40, 0));
    QTest::mouseMove(wheel, at(centre, 1000, 40));
    // 40 degrees at the default threshold of 18 make two steps, 36 degrees, and leave 4.
    EXPECT_NEAR(WheelTileParts::accumulatedDegrees(*wheel), 4, 0.05);
    EXPECT_THAT(haptics.calls, ElementsAre("selection", "selection"));
    expectRuns(right, 2);

    // Back by 5 degrees: -1 kept, nothing sent.
    QTest::mouseMove(wheel, at(centre, 1000, 35));
    EXPECT_NEAR(WheelTileParts::accumulatedDegrees(*wheel), -1, 0.05);
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, at(centre, 1000, 35));
    expectRuns(right, 2);
    EXPECT_EQ(haptics.calls.size(), 2u);
    // Letting go drops the unfinished step, so it can't count towards the next drag, while the
    // dial stays turned to 35 degrees.
    EXPECT_EQ(WheelTileParts::accumulatedDegrees(*wheel), 0);
    EXPECT_NEAR(WheelTileParts::rotation(*wheel), 35 * pi / 180, 0.01);
}

TEST_F(KeyLogicTileTest, WheelTakesTheShortWayAcrossTheLeftOfTheDial)
{
    // Both directions have a target, so a turn counted the long way round, 357 degrees or 19
    // steps, would show up as runs.
    auto *wheel = makeTile<WheelTile>(
        LiveTileKind::wheel,
        inputs({{"controlSurface", "wheel"}, {"clockwiseActionId", "cw"}, {"counterClockwiseActionId", "ccw"}}),
        {200, 200});
    ASSERT_TRUE(wheel);
    const QPointF centre = wheel->squareRect().center();
    const QPoint from = at(centre, 40, -179);
    const QPoint to = at(centre, 1000, 178);
    QTest::mousePress(wheel, Qt::LeftButton, {}, from);
    QTest::mouseMove(wheel, to);
    // From just over -pi to just under +pi: a few degrees counter-clockwise, not almost a turn.
    const auto degrees = [&](QPoint p) { return std::atan2(p.y() - centre.y(), p.x() - centre.x()) * 180 / pi; };
    // Nominally 178 + 179 - 360 = -3. The press at radius 40 may be off by a degree after
    // rounding, so the expected value comes from the rounded points themselves.
    EXPECT_NEAR(WheelTileParts::accumulatedDegrees(*wheel), degrees(to) - degrees(from) - 360, 1e-9);
    EXPECT_LT(WheelTileParts::accumulatedDegrees(*wheel), -2);
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, at(centre, 1000, 178));
    settleEvents();
    EXPECT_THAT(automation.lines(), IsEmpty());
}

TEST_F(KeyLogicTileTest, WheelStepsWithoutATargetAreSpentSilently)
{
    auto *wheel = makeTile<WheelTile>(LiveTileKind::wheel,
                                      inputs({{"controlSurface", "wheel"}, {"clockwiseActionId", "cw"}}), {200, 200});
    ASSERT_TRUE(wheel);
    const QPointF centre = wheel->squareRect().center();
    QTest::mousePress(wheel, Qt::LeftButton, {}, at(centre, 40, 0));
    QTest::mouseMove(wheel, at(centre, 1000, -40));
    // Two steps of -18 are taken off -40 although no counter-clockwise target exists. Were they
    // kept, the rest would be -40 and turning back would have to work it off first.
    EXPECT_NEAR(WheelTileParts::accumulatedDegrees(*wheel), -4, 0.05);
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, at(centre, 1000, -40));
    settleEvents();
    EXPECT_THAT(automation.lines(), IsEmpty());
    EXPECT_THAT(haptics.calls, IsEmpty());
}

TEST_F(KeyLogicTileTest, WheelClickSendsTapOnlyWithATapTarget)
{
    auto *wheel = makeTile<WheelTile>(LiveTileKind::wheel, inputs({{"controlSurface", "wheel"}}), {200, 200});
    ASSERT_TRUE(wheel);
    QTest::mouseClick(wheel, Qt::LeftButton, {}, wheel->squareRect().center().toPoint());
    timers.advance(100ms);
    EXPECT_GT(wheel->interaction(), 0.5) << "the click lights the dial";
    settleEvents();
    EXPECT_THAT(automation.lines(), IsEmpty());
    EXPECT_THAT(haptics.calls, IsEmpty());
    // Released 260 ms after the click; back over 260 ms.
    timers.advance(700ms);
    EXPECT_EQ(wheel->interaction(), 0);
    // The glow after a click fades by itself and must not leave the tile in its held state.
    EXPECT_FALSE(KeyLogicTileParts::isHolding(*wheel));

    // The same tile takes the new inputs, so the click below also shows that a target added later
    // is picked up.
    wheel->setInputs(inputs({{"controlSurface", "wheel"}, {"tapActionId", "tap"}}));
    QTest::mouseClick(wheel, Qt::LeftButton, {}, wheel->squareRect().center().toPoint());
    expectRuns(tap, 1);
    EXPECT_THAT(haptics.calls, ElementsAre("selection"));
}

TEST_F(KeyLogicTileTest, WithoutAProfileIdRunsGoToTheActiveProfile)
{
    // The tile gets an empty profile id below, and "tap" can be found just because this profile is
    // the active one.
    runTask(host->setActiveProfile("prof-keys"));
    auto *wheel = makeTile<WheelTile>(LiveTileKind::wheel,
                                      inputs({{"controlSurface", "wheel"}, {"tapActionId", "tap"}}, ""), {200, 200});
    ASSERT_TRUE(wheel);
    QTest::mouseClick(wheel, Qt::LeftButton, {}, wheel->squareRect().center().toPoint());
    expectRuns(tap, 1);
}

TEST_F(KeyLogicTileTest, APressOutsideTheSquareGoesOnToTheTile)
{
    auto *wheel = makeTile<WheelTile>(LiveTileKind::wheel, inputs({{"controlSurface", "wheel"}}), {200, 200});
    ASSERT_TRUE(wheel);
    EXPECT_TRUE(wheel->takesPointerAt(wheel->squareRect().center()));
    // Five pixels below the square, halfway across: still within the tile's width but not the
    // control's to take.
    EXPECT_FALSE(wheel->takesPointerAt(QPointF(wheel->width() / 2.0, wheel->squareRect().bottom() + 5)));
}

// --- stick ---

class StickTileTest : public KeyLogicTileTest
{
protected:
    StickTile *stick(Json payload)
    {
        payload["controlSurface"] = "stick3d";
        // 200 x 200 gives the largest pad: D = 132.
        return makeTile<StickTile>(LiveTileKind::stick, inputs(std::move(payload)), {200, 200});
    }
    // Presses at the centre and drags to the offset, leaving the button down. The caller has to
    // release it or otherwise end the hold.
    void press(StickTile *tile, QPointF offset)
    {
        const QPointF centre = tile->squareRect().center();
        QTest::mousePress(tile, Qt::LeftButton, {}, centre.toPoint());
        QTest::mouseMove(tile, (centre + offset).toPoint());
    }
};

TEST_F(StickTileTest, SendsTheHeldDirectionAtOnceAndOnEveryRepeat)
{
    StickTile *tile = stick({{"rightActionId", "cw"}});
    ASSERT_TRUE(tile);
    // The pixel offsets below depend on this side: the travel radius is 0.18 * 132 = 23.76, so the
    // dead zone of 0.26 ends at about 6.2 pixels.
    ASSERT_EQ(tile->side(), 132);
    EXPECT_EQ(StickTileParts::caption(*tile), QStringLiteral("8-way directional stick"));

    press(tile, {5, 0}); // 5 / 23.76 = 0.21, inside the dead zone of 0.26
    EXPECT_FALSE(StickTileParts::activeTrigger(*tile));
    settleEvents();
    EXPECT_THAT(automation.lines(), IsEmpty());

    // 10 / 23.76 = 0.42 is past the dead zone, so the direction starts: one run at once and one
    // haptic, with the repeats adding runs but no haptics.
    QTest::mouseMove(tile, (tile->squareRect().center() + QPointF(10, 0)).toPoint());
    EXPECT_EQ(StickTileParts::activeTrigger(*tile), "right");
    EXPECT_THAT(haptics.calls, ElementsAre("selection"));
    expectRuns(right, 1);
    timers.advance(160ms);
    expectRuns(right, 2);
    timers.advance(160ms);
    expectRuns(right, 3);

    // Further right in the same sector: nothing extra, the repeat goes on. The knob stops at
    // the travel radius, 0.18 of the side.
    QTest::mouseMove(tile, (tile->squareRect().center() + QPointF(40, 2)).toPoint());
    // The pointer is 40.05 pixels out, so the knob is pulled back to 23.76 along the same angle,
    // which gives x = 23.73.
    EXPECT_NEAR(StickTileParts::knobOffset(*tile).x(), 23.76 * std::cos(std::atan2(2.0, 40.0)), 1e-9);
    expectRuns(right, 3);
    EXPECT_EQ(haptics.calls.size(), 1u);

    // Up-right falls back to its sides: "right" is the one with a target.
    QTest::mouseMove(tile, (tile->squareRect().center() + QPointF(20, -20)).toPoint());
    // The trigger names the sector the knob is in, not the side whose target is run. Entering a
    // new sector sends at once, hence the fourth run without the clock moving.
    EXPECT_EQ(StickTileParts::activeTrigger(*tile), "upRight");
    expectRuns(right, 4);

    QTest::mouseRelease(tile, Qt::LeftButton, {}, (tile->squareRect().center() + QPointF(20, -20)).toPoint());
    EXPECT_FALSE(StickTileParts::activeTrigger(*tile));
    EXPECT_EQ(StickTileParts::knobOffset(*tile), QPointF());
    EXPECT_FALSE(StickTileParts::isRepeating(*tile));
    // Longer than six repeat periods, so a timer left running would be noticed.
    timers.advance(1s);
    expectRuns(right, 4);
}

TEST_F(StickTileTest, ADirectionWithoutATargetShowsAndSendsNothing)
{
    StickTile *tile = stick({{"rightActionId", "cw"}});
    ASSERT_TRUE(tile);
    // 20 pixels up is 0.84 of the travel, well past the dead zone, so the missing target is what
    // keeps it silent.
    press(tile, {0, -20});
    EXPECT_EQ(StickTileParts::activeTrigger(*tile), "up");
    EXPECT_FALSE(StickTileParts::isRepeating(*tile));
    timers.advance(500ms);
    settleEvents();
    EXPECT_THAT(automation.lines(), IsEmpty());
    EXPECT_THAT(haptics.calls, IsEmpty());
}

TEST_F(StickTileTest, RepeatPeriodIsReadAndClamped)
{
    const struct
    {
        const char *name;
        Json repeat;
        std::chrono::milliseconds period;
    } rows[] = {
        {"below the bound", 10, 40ms},
        {"numeric text", "300", 300ms},
        {"absent", nullptr, 160ms},
    };
    for (const auto &row : rows) {
        // The counts below start again at 1 for each row.
        automation.clear();
        Json payload{{"rightActionId", "cw"}};
        if (!row.repeat.is_null())
            payload["repeatMs"] = row.repeat;
        StickTile *tile = stick(payload);
        ASSERT_TRUE(tile);
        press(tile, {20, 0});
        expectRuns(right, 1);
        // One millisecond short of the period nothing may be sent; the next millisecond brings the
        // repeat. This pins the period exactly: 10 is raised to 40, and "300" is read as a number.
        timers.advance(row.period - 1ms);
        expectRuns(right, 1);
        timers.advance(1ms);
        expectRuns(right, 2);
        QTest::mouseRelease(tile, Qt::LeftButton);
        delete tile;
    }
}

TEST_F(StickTileTest, AClickAlwaysGivesAMediumImpact)
{
    StickTile *tile = stick(Json::object());
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->squareRect().center().toPoint());
    settleEvents();
    // Unlike the wheel, which stays silent without a tap target, the stick answers a click even
    // when it has nothing to run.
    EXPECT_THAT(haptics.calls, ElementsAre("medium"));
    EXPECT_THAT(automation.lines(), IsEmpty());

    tile->setInputs(inputs({{"controlSurface", "stick3d"}, {"tapActionId", "tap"}}));
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->squareRect().center().toPoint());
    expectRuns(tap, 1);
    // The second click adds one more "medium" and no "selection", although this time it runs an
    // action.
    EXPECT_THAT(haptics.calls, ElementsAre("medium", "medium"));
}

TEST_F(StickTileTest, AHoldThatLosesThePointerStopsRepeating)
{
    const struct
    {
        const char *name;
        // Takes the pointer away from a held stick without a normal release reaching it.
        std::function<void(StickTile *)> lose;
    } rows[] = {
        {"modal card over the window",
         [](StickTile *tile) {
             ModalCard::open(tile, new QLabel(QStringLiteral("Approve?")), {.objectName = QStringLiteral("card")});
         }},
        {"window deactivated",
         [this](StickTile *) {
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(window.get(), &deactivate);
         }},
        {"tile hidden", [](StickTile *tile) { tile->hide(); }},
        {"release that went elsewhere",
         [](StickTile *tile) {
             // A move with no button down tells a tile that still thinks it is held that the
             // release was delivered elsewhere.
             QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), tile->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(tile, &move);
         }},
    };
    for (const auto &row : rows) {
        automation.clear();
        StickTile *tile = stick({{"rightActionId", "cw"}});
        ASSERT_TRUE(tile);
        press(tile, {20, 0});
        expectRuns(right, 1);
        row.lose(tile);
        // Checked before the clock moves: the hold has to end with the event itself, not at the
        // next repeat.
        EXPECT_FALSE(StickTileParts::isRepeating(*tile)) << row.name;
        EXPECT_FALSE(StickTileParts::activeTrigger(*tile)) << row.name;
        timers.advance(1s);
        expectRuns(right, 1);
        // Ends the simulated press, which the ways of losing the pointer leave down, before the
        // next row presses again.
        QTest::mouseRelease(tile, Qt::LeftButton);
        // Closes the card of the first row, so the next tile does not start out under a modal.
        for (ModalCard *card : openCards(window.get()))
            card->finish();
        delete tile;
        settleEvents();
    }
}

} // namespace
} // namespace bruneld::test
