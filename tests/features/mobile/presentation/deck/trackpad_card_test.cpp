// The phone's trackpad tile on a real session: touches (QTest touch device) and a mouse go
// through its recogniser, and what the host did with the bodies shows in its recorded input.

#include "features/mobile/presentation/deck/deck_fixture.h"
#include "features/mobile/presentation/deck/trackpad_card_parts.h"
#include "shared/gestures/magic_trackpad_state_machine_parts.h"

#include "features/mobile/presentation/deck/trackpad_card.h"

#include <QCoreApplication>

#include <algorithm>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Plays fingers and a mouse on the trackpad tile and compares two ends: the status word on the
// phone and the input the host recorded. A test calls showPad first, which builds the deck,
// connects, and sets the card that the touch helpers aim at. hostInput then carries pending
// messages across and hands over what was recorded since its last call. Phone and host timers move
// only when a test advances them, but touches are stamped by the real clock, so some steps need a
// wait on both.
class TrackpadCardTest : public DeckTest
{
protected:
    // Keys in extra are added to the two defaults and win over them when they share a name.
    static Json padPayload(Json extra = Json::object())
    {
        Json payload{{"controlSurface", "trackpad"}, {"useCase", "magicTrackpad"}};
        payload.update(extra);
        return payload;
    }

    void showPad(Json payload, bool enabled = true)
    {
        ActionDefinition pad = deckAction("act-pad", "Pad", ActionKind::keyLogic, std::move(payload));
        pad.isEnabled = enabled;
        useDeck({pad, keyAction("act-zoom", "ctrl+plus"), keyAction("act-menu", "shift+f10")}, 1, 3);
        connectAndShow({390, 500});
        card = qobject_cast<KeyLogicTrackpadCard *>(ControllerDeckParts::tileFor(deck(), "act-pad"));
        ASSERT_TRUE(card);
        // Drops whatever connecting recorded, so the first hostInput holds only what the test's
        // gestures caused.
        automation.clear();
    }

    // Changes the tile the way a sync does: the host's profile is edited and saved, and the phone
    // is given time to take it over. The card pointer isn't looked up again, so the update has to
    // reach the same widget.
    void updatePad(Json payload, bool enabled = true)
    {
        Profile profile = host->profiles().front();
        for (ActionDefinition &action : profile.actions) {
            if (action.id == "act-pad") {
                action.payload = payload;
                action.isEnabled = enabled;
            }
        }
        runTask(host->updateProfile(profile));
        // Both values are awaited, because an update that only turns the tile off leaves the
        // payload equal from the start and would end the wait too early.
        ASSERT_TRUE(waitUntil([&] {
            return KeyLogicTrackpadCardParts::preview(*card).payload == payload
                   && KeyLogicTrackpadCardParts::preview(*card).disabled == !enabled;
        }));
    }

    // Touch events carry the real clock (QTest gives them no time stamp of the test's own): a
    // new tap waits out the double-click window on that clock.
    static void waitOutDoubleTap() { QTest::qWait(320); }

    // A point given as fractions of the card, so gestures don't depend on its size: (0.5, 0.5) is
    // the centre.
    QPointF at(double x, double y) const { return QPointF(card->width() * x, card->height() * y); }

    void fingersDown(std::initializer_list<QPointF> points)
    {
        // The sequence sends its event when it goes out of scope, so all the fingers land in one
        // touch event. Each finger's id is its place in the list; fingersUp has to list them in
        // the same order.
        auto sequence = QTest::touchEvent(card, touchDevice());
        int id = 0;
        for (QPointF point : points)
            sequence.press(id++, point.toPoint());
    }
    void fingersUp(std::initializer_list<QPointF> points)
    {
        auto sequence = QTest::touchEvent(card, touchDevice());
        int id = 0;
        for (QPointF point : points)
            sequence.release(id++, point.toPoint());
    }
    void fingerTap(std::initializer_list<QPointF> points)
    {
        fingersDown(points);
        fingersUp(points);
    }
    // Moves finger 0 alone; the temporary sequence sends its event at the end of the statement.
    void fingerMove(QPointF point) { QTest::touchEvent(card, touchDevice()).move(0, point.toPoint()); }

    static QPointingDevice *touchDevice()
    {
        // One device serves every test in the process, so presses, moves and releases belong to
        // the same touch screen.
        static QPointingDevice *device = QTest::createTouchDevice();
        return device;
    }

    // What the host's input did once the messages arrived and its move drain ran.
    std::vector<std::string> hostInput()
    {
        roundTrip();
        hostTimers.advance(40ms);
        QCoreApplication::processEvents();
        std::vector<std::string> lines = automation.lines();
        // Emptied on each read, so a later check for no input isn't answered by older lines.
        automation.clear();
        return lines;
    }

    // The prefix can reach into the arguments: "moveMouse(-" counts only moves whose first number
    // is negative.
    static long count(const std::vector<std::string> &lines, std::string_view prefix)
    {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string &line) { return line.starts_with(prefix); });
    }

    // Null until showPad finds the tile.
    KeyLogicTrackpadCard *card = nullptr;
};

TEST_F(TrackpadCardTest, ATapOfThePlainTrackpadClicksOnTheHost)
{
    showPad(padPayload());
    fingerTap({at(0.5, 0.5)});
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "CLICK");
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendMouseAction(leftClick, 1)"});
    EXPECT_EQ(haptics.calls, std::vector<std::string>{"selection"});

    // The mouse is pointer 0.
    phoneTimers.advance(1s);
    tap(card);
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "CLICK");
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendMouseAction(leftClick, 1)"});

    // The status word holds for 820 ms after its last change.
    phoneTimers.advance(819ms);
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "CLICK");
    phoneTimers.advance(1ms);
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "READY");
}

TEST_F(TrackpadCardTest, ANamedTapActionRunsInsteadAndNoTargetOnlyShowsTheLabel)
{
    showPad(padPayload({{"tapActionId", "act-zoom"}}));
    fingerTap({at(0.5, 0.5)});
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "CLICK");
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(ctrl+plus)"});
    EXPECT_EQ(haptics.calls, std::vector<std::string>{"selection"});

    // One second outlasts the status word's 820 ms, so the next CLICK comes from the second tap
    // and isn't left over from the first.
    phoneTimers.advance(1s);
    // Without useCase and tapActionId the tap has no target: the word still shows, but nothing is
    // sent.
    updatePad(Json{{"controlSurface", "trackpad"}});
    waitOutDoubleTap();
    fingerTap({at(0.5, 0.5)});
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "CLICK");
    EXPECT_TRUE(hostInput().empty());
    EXPECT_EQ(haptics.calls.size(), 1u) << "no haptic for a gesture that goes nowhere";
}

TEST_F(TrackpadCardTest, TwoFingerTapsBecomeASecondaryClickLaterOrOneSmartZoom)
{
    showPad(padPayload());
    const QPointF left = at(0.4, 0.5), right = at(0.6, 0.5);
    fingerTap({left, right});
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "RIGHT CLICK");
    // The click is held back for 300 ms, as a second two-finger tap could still turn the pair into
    // a smart zoom. At 299 ms nothing has gone out; one more millisecond releases it.
    phoneTimers.advance(299ms);
    EXPECT_TRUE(hostInput().empty());
    phoneTimers.advance(1ms);
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendMouseAction(rightClick, 1)"});

    waitOutDoubleTap();
    fingerTap({left, right});
    // 100 ms is inside the 300 ms hold, so the second tap finds the click still pending and
    // replaces it.
    phoneTimers.advance(100ms);
    fingerTap({left, right});
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "SMART ZOOM");
    // Runs well past the hold, so a right click that had survived would show up beside the zoom.
    phoneTimers.advance(1s);
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendMouseAction(smartZoom, 1)"})
        << "the first tap's click dropped";

    // A disabled tile still shows the two-finger tap at once, and sends nothing.
    updatePad(padPayload(), false);
    fingerTap({left, right});
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "RIGHT CLICK");
    phoneTimers.advance(1s);
    fingerTap({at(0.5, 0.5)});
    EXPECT_TRUE(hostInput().empty());
}

TEST_F(TrackpadCardTest, MovesLeaveTheStatusAndATapThenDragHoldsTheButton)
{
    showPad(padPayload());
    fingersDown({at(0.3, 0.5)});
    // Six steps of 4% of the width lead from 0.3 to 0.54, where the finger lifts. That is too far
    // for a tap, so the host sees moves and no button.
    for (int step = 1; step <= 6; ++step)
        fingerMove(at(0.3 + 0.04 * step, 0.5));
    fingersUp({at(0.54, 0.5)});
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "READY");
    std::vector<std::string> input = hostInput();
    EXPECT_GT(count(input, "moveMouse("), 0);
    EXPECT_EQ(count(input, "setMouseButton("), 0);

    phoneTimers.advance(1s);
    fingerTap({at(0.5, 0.5)});
    // Pressed again with no wait after the tap: this closeness is what makes the moves a drag and
    // not plain pointer motion.
    fingersDown({at(0.5, 0.5)});
    // Each step goes 5% left and 3% down, so four of them end at (0.3, 0.62), the point of the
    // release below.
    for (int step = 1; step <= 4; ++step)
        fingerMove(at(0.5 - 0.05 * step, 0.5 + 0.03 * step));
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*card), "DRAG");
    EXPECT_TRUE(MagicTrackpadStateMachineParts::buttonDown(KeyLogicTrackpadCardParts::recogniser(*card)));
    input = hostInput();
    EXPECT_EQ(count(input, "sendMouseAction(leftClick, 1)"), 1) << "the tap before the drag";
    EXPECT_EQ(count(input, "setMouseButton(left, down)"), 1);
    EXPECT_GT(count(input, "moveMouse(-"), 0) << "the drag went left";
    fingersUp({at(0.3, 0.62)});
    EXPECT_EQ(hostInput(), std::vector<std::string>{"setMouseButton(left, up)"});
}

TEST_F(TrackpadCardTest, TheHeldButtonComesUpWhenTheTileChangesOrGoes)
{
    // Leaves finger 0 down at (0.65, 0.5) with the button held. Reading hostInput here also
    // empties the record, so what follows sees only the release under test.
    const auto startDrag = [&] {
        phoneTimers.advance(1s);
        fingerTap({at(0.5, 0.5)});
        fingersDown({at(0.5, 0.5)});
        for (int step = 1; step <= 3; ++step)
            fingerMove(at(0.5 + 0.05 * step, 0.5));
        ASSERT_TRUE(MagicTrackpadStateMachineParts::buttonDown(KeyLogicTrackpadCardParts::recogniser(*card)));
        ASSERT_EQ(count(hostInput(), "setMouseButton(left, down)"), 1);
    };

    showPad(padPayload());
    // A sync that keeps the recogniser's settings keeps the drag.
    startDrag();
    // Only the label differs, so the button stays down and the host hears nothing.
    updatePad(padPayload({{"label", "same recogniser"}}));
    EXPECT_TRUE(MagicTrackpadStateMachineParts::buttonDown(KeyLogicTrackpadCardParts::recogniser(*card)));
    EXPECT_TRUE(hostInput().empty());

    // A new click pressure makes a new recogniser: the old one's button comes up first.
    updatePad(padPayload({{"clickPressure", 0.8}}));
    EXPECT_FALSE(MagicTrackpadStateMachineParts::buttonDown(KeyLogicTrackpadCardParts::recogniser(*card)));
    EXPECT_EQ(hostInput(), std::vector<std::string>{"setMouseButton(left, up)"});
    // The finger was still down when the recogniser was replaced; lifting it now must not send a
    // second release.
    fingersUp({at(0.65, 0.5)});
    EXPECT_TRUE(hostInput().empty()) << "released once";

    // Turned disabled mid-drag: the release still goes out.
    startDrag();
    // The pressure stays at 0.8, so being disabled is the only change that can bring the button
    // up.
    updatePad(padPayload({{"clickPressure", 0.8}}), false);
    EXPECT_EQ(hostInput(), std::vector<std::string>{"setMouseButton(left, up)"});
    // The finger is lifted and the tile enabled again, since the next drag needs a fresh press on
    // a tile that sends.
    fingersUp({at(0.65, 0.5)});
    updatePad(padPayload({{"clickPressure", 0.8}}));

    // Taken off the deck mid-drag.
    startDrag();
    useDeck({keyAction("act-zoom", "ctrl+plus")}, 1, 3);
    // From here the card is no longer on the deck, so no finger is lifted and only the host's
    // record is read.
    ASSERT_TRUE(waitUntil([&] { return ControllerDeckParts::tileFor(deck(), "act-pad") == nullptr; }));
    EXPECT_EQ(hostInput(), std::vector<std::string>{"setMouseButton(left, up)"});
}

} // namespace
} // namespace bruneld::test
