/*
 * Plays finger scripts into the trackpad recogniser and compares the commands it returns with a
 * short text. For the table tests, runTable builds a new recogniser for each row, play turns the
 * script into pointer calls, and describe turns the collected commands into words. The end state
 * is checked too, since a silent row could otherwise pass in the wrong state. The words leave out
 * distances, times and velocities, so later tests call the recogniser directly and look at the
 * payloads.
 */
#include "shared/gestures/magic_trackpad_state_machine.h"

#include "shared/gestures/magic_trackpad_state_machine_parts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace bruneld {
namespace {

using Time = MagicTrackpadStateMachine::Time;

// Time counts microseconds, so a script's milliseconds are multiplied by 1000. What is left below
// a microsecond is cut off.
Time at(double ms)
{
    return Time(std::int64_t(ms * 1000));
}

// One command as a short word: "tap CLICK", "move DRAG", "button up", "scroll_end", ...
std::string describe(const MagicTrackpadCommand &command)
{
    std::string text;
    switch (command.kind) {
    case MagicTrackpadCommandKind::hostEvent: {
        text = command.payload.value("type", "?");
        // Press and release share the type "button", so the action is added to tell them apart in
        // the expected text.
        if (text == "button")
            text += " " + command.payload.value("action", "?");
        break;
    }
    case MagicTrackpadCommandKind::trigger:
        text = command.triggerId.value_or("?");
        break;
    case MagicTrackpadCommandKind::twoFingerTap:
        text = "twoFingerTap";
        break;
    case MagicTrackpadCommandKind::status:
        text = "status";
        break;
    }
    // Commands without a label, such as the button and scroll_end events, stay a bare word. A
    // label that turns up where none is expected therefore fails the row.
    if (command.label)
        text += " " + *command.label;
    return text;
}

// An empty list gives an empty text, so "" in a table row means that the whole script sent
// nothing.
std::string describe(const MagicTrackpadCommands &commands)
{
    std::string text;
    for (const MagicTrackpadCommand &command : commands)
        text += (text.empty() ? "" : ", ") + describe(command);
    return text;
}

// Plays a script of pointer events separated by ";":
//   d1 100,100 @0 p=2/4   finger 1 down at (100,100) at 0 ms, pressure 2 of 4 (default 1 of 1)
//   m1 120,100 @20        move;  u1 120,100 @40  up;  c1 @40  cancel;  X @50  cancel everything
// and returns every command, in order, described as above.
std::string play(MagicTrackpadStateMachine &pad, const std::string &script)
{
    MagicTrackpadCommands all;
    std::stringstream events(script);
    std::string event;
    // A script may end in a separator, as the generated four-finger ones do. The blank piece after
    // it has no first word and is skipped.
    while (std::getline(events, event, ';')) {
        std::stringstream words(event);
        std::string op;
        words >> op;
        if (op.empty())
            continue;
        QPointF position;
        double time = 0;
        double pressure = 1;
        double maxPressure = 1;
        std::string word;
        // The words after the first are told apart by how they begin, so their order is free. What
        // is left out keeps its default: a cancel has no position, and a touch without p= has
        // pressure 1 of 1.
        while (words >> word) {
            if (word[0] == '@') {
                time = std::stod(word.substr(1));
            } else if (word.rfind("p=", 0) == 0) {
                // For p=2.7/4 the slash is at index 5, so three characters from index 2 give 2.7
                // and the rest after the slash gives 4.
                const auto slash = word.find('/');
                pressure = std::stod(word.substr(2, slash - 2));
                maxPressure = std::stod(word.substr(slash + 1));
            } else {
                const auto comma = word.find(',');
                position = {std::stod(word.substr(0, comma)), std::stod(word.substr(comma + 1))};
            }
        }
        // X carries no number and gets id 0, which is not used because cancelAll takes only a
        // time.
        const int id = op.size() > 1 ? std::stoi(op.substr(1)) : 0;
        MagicTrackpadCommands commands;
        switch (op[0]) {
        case 'd':
            commands = pad.pointerDown(id, position, at(time), pressure, maxPressure);
            break;
        case 'm':
            commands = pad.pointerMove(id, position, at(time), pressure, maxPressure);
            break;
        case 'u':
            commands = pad.pointerUp(id, position, at(time));
            break;
        case 'c':
            commands = pad.pointerCancel(id, at(time));
            break;
        case 'X':
            commands = pad.cancelAll(at(time));
            break;
        default:
            // This marks the test as failed without stopping it, so the remaining events still run
            // and the commands list for this one stays empty.
            ADD_FAILURE() << "bad script word " << op;
        }
        all.insert(all.end(), commands.begin(), commands.end());
    }
    return describe(all);
}

// Rows are filled by position, so a new field belongs at the end with a default, or the existing
// rows would shift. The texts are plain pointers: strings built at run time must live until
// runTable returns.
struct GestureRow
{
    const char *name;
    const char *script;
    const char *expected;
    MagicTrackpadState endState = MagicTrackpadState::idle;
    bool tapToClick = true;
    double width = 400;
};

void runTable(const std::vector<GestureRow> &rows)
{
    for (const GestureRow &row : rows) {
        // A recogniser of its own for each row keeps one row's last tap from turning the next
        // row's tap into a double click. 0.66 is the share of the maximum pressure at which a
        // force press fires.
        MagicTrackpadStateMachine pad(row.tapToClick, 0.66);
        pad.setSurfaceSize({row.width, 300});
        EXPECT_EQ(play(pad, row.script), row.expected) << row.name;
        // Comparing names rather than enum values makes a failure show the states in words.
        EXPECT_EQ(name(pad.state()), name(row.endState)) << row.name;
    }
}

TEST(MagicTrackpadStateMachine, OneFingerTapsAndTapDrag)
{
    // Both tap limits are inclusive: 150 ms and 5 px. A finger that went 6 px away has become a
    // pointer move, and coming back does not make it a tap again. The double click is timed from
    // lift to lift: lifts at 50 and 350 are 300 ms apart and count, 50 and 351 do not. The
    // tap-drag is timed from the lift to the next touch-down instead, so 50 and 351 give a plain
    // move. With tap to click off, the first tap sends nothing but still arms the drag.
    runTable({
        {"tap", "d1 100,100 @0; u1 102,101 @100", "tap CLICK"},
        {"150 ms and 5 px still tap", "d1 100,100 @0; m1 105,100 @50; u1 105,100 @150", "tap CLICK"},
        {"held 151 ms", "d1 100,100 @0; u1 100,100 @151", ""},
        {"moved 6 px then back", "d1 100,100 @0; m1 106,100 @20; u1 100,100 @60", "move MOVE"},
        {"double click", "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; u1 100,100 @250",
         "tap CLICK, tap DOUBLE CLICK"},
        {"second tap exactly 300 ms later", "d1 100,100 @0; u1 100,100 @50; d1 100,100 @300; u1 100,100 @350",
         "tap CLICK, tap DOUBLE CLICK"},
        {"second tap 301 ms later", "d1 100,100 @0; u1 100,100 @50; d1 100,100 @300; u1 100,100 @351",
         "tap CLICK, tap CLICK"},
        {"tap to click off", "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; u1 100,100 @250", "",
         MagicTrackpadState::idle, false},
        {"tap then drag",
         "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; m1 110,100 @220; m1 120,100 @240; u1 120,100 @260",
         "tap CLICK, button down, move DRAG, status DRAG, move DRAG, button up"},
        {"tap then drag with tap to click off",
         "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; m1 110,100 @220; u1 110,100 @240",
         "button down, move DRAG, status DRAG, button up", MagicTrackpadState::idle, false},
        {"touch 301 ms after the tap only moves", "d1 100,100 @0; u1 100,100 @50; d1 100,100 @351; m1 110,100 @371",
         "tap CLICK, move MOVE", MagicTrackpadState::pointerMove},
        {"tap-drag held on", "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; m1 110,100 @220",
         "tap CLICK, button down, move DRAG, status DRAG", MagicTrackpadState::drag},
        {"second finger during a tap-drag",
         "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; m1 110,100 @220; d2 200,100 @240",
         "tap CLICK, button down, move DRAG, status DRAG, button up", MagicTrackpadState::touchInit},
        {"second finger during a tap-drag, then a two-finger tap",
         "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; m1 110,100 @220; d2 200,100 @240; u1 110,100 @260; "
         "u2 200,100 @270",
         "tap CLICK, button down, move DRAG, status DRAG, button up, twoFingerTap RIGHT CLICK"},
    });
}

// The tap time starts at the last finger down and ends at the last finger up: down at 100 and up
// at 250 is 150 ms, a tap. Movement is measured at the centroid, not per finger: lifts at 104 and
// 157 move it from 125 to 130.5, which is 5.5 px and too far.
TEST(MagicTrackpadStateMachine, MultiFingerTaps)
{
    // The two-finger taps end at 70, 260 and 460. The second comes 190 ms after the first and
    // becomes the smart zoom. The third comes 200 ms after that, but the zoom has used up the
    // pair, so it is a first tap again. In the late case the ends are 70 and 371, 301 ms apart.
    runTable({
        {"two-finger tap", "d1 100,100 @0; d2 150,100 @10; u1 100,100 @60; u2 150,100 @70", "twoFingerTap RIGHT CLICK"},
        {"second two-finger tap within 300 ms is a smart zoom, a third starts over",
         "d1 100,100 @0; d2 150,100 @10; u1 100,100 @60; u2 150,100 @70; "
         "d1 100,100 @200; d2 150,100 @210; u1 100,100 @250; u2 150,100 @260; "
         "d1 100,100 @400; d2 150,100 @410; u1 100,100 @450; u2 150,100 @460",
         "twoFingerTap RIGHT CLICK, smartZoom SMART ZOOM, twoFingerTap RIGHT CLICK"},
        {"second two-finger tap after 300 ms",
         "d1 100,100 @0; d2 150,100 @10; u1 100,100 @60; u2 150,100 @70; "
         "d1 100,100 @300; d2 150,100 @310; u1 100,100 @360; u2 150,100 @371",
         "twoFingerTap RIGHT CLICK, twoFingerTap RIGHT CLICK"},
        {"150 ms count from the last finger down", "d1 100,100 @0; d2 150,100 @100; u1 100,100 @200; u2 150,100 @250",
         "twoFingerTap RIGHT CLICK"},
        {"151 ms after the last finger down", "d1 100,100 @0; d2 150,100 @100; u1 100,100 @200; u2 150,100 @251", ""},
        {"centroid moved over 5 px", "d1 100,100 @0; d2 150,100 @10; u1 104,100 @60; u2 157,100 @70", ""},
        {"three-finger tap",
         "d1 100,100 @0; d2 150,100 @5; d3 200,100 @10; u1 100,100 @50; u2 150,100 @55; u3 200,100 @60",
         "threeFingerTap LOOK UP"},
        {"four-finger tap",
         "d1 100,100 @0; d2 150,100 @5; d3 200,100 @10; d4 250,100 @15; "
         "u1 100,100 @50; u2 150,100 @55; u3 200,100 @60; u4 250,100 @65",
         ""},
        {"half-lifted two-finger tap", "d1 100,100 @0; d2 150,100 @10; u1 100,100 @60", "",
         MagicTrackpadState::touchInit},
    });
}

// The starting positions keep the gestures apart. In the swipe rows the fingers are 300 px apart
// vertically, so moving one by 65 px changes their distance by only about 7 px, under the 10 px a
// pinch must exceed, while the centroid moves 32.5 px.
TEST(MagicTrackpadStateMachine, TwoFingerGestures)
{
    // Speed separates swipe from scroll: 32.5 px in 20 ms is 1.6 px per ms and swipes, the same
    // way in 100 ms is 0.3 and scrolls. Where a left swipe began decides its trigger: 312 of 400
    // is 78 % and opens the notifications, 50 % goes forward, and a width of 0 has no edge zone. A
    // rotation needs both fingers to move, as the row with 15 px on one finger shows. A lifted
    // finger still counts at its last position: 211 against 100 is 11 px wider.
    runTable({
        {"pinch out once", "d1 100,100 @0; d2 200,100 @0; m2 211,100 @20; m2 250,100 @40; m1 50,100 @60",
         "pinchOut PINCH OUT", MagicTrackpadState::pinch},
        {"pinch in", "d1 100,100 @0; d2 200,100 @0; m2 189,100 @20", "pinchIn PINCH IN", MagicTrackpadState::pinch},
        {"10 px is no pinch", "d1 100,100 @0; d2 200,100 @0; m2 210,100 @20", "", MagicTrackpadState::possibleGesture},
        {"pinch then lift one and move the other",
         "d1 100,100 @0; d2 200,100 @0; m2 211,100 @20; u1 100,100 @40; "
         "m2 217,100 @60",
         "pinchOut PINCH OUT, move MOVE", MagicTrackpadState::pointerMove},
        {"rotate clockwise", "d1 100,100 @0; d2 200,100 @0; m1 100,95 @20; m2 200,105 @30", "rotateClockwise ROTATE CW",
         MagicTrackpadState::rotate},
        {"rotate counter-clockwise", "d1 100,100 @0; d2 200,100 @0; m1 100,105 @20; m2 200,95 @30",
         "rotateCounterClockwise ROTATE CCW", MagicTrackpadState::rotate},
        {"turn with one finger still is no rotation", "d1 100,100 @0; d2 200,100 @0; m2 200,115 @30", "",
         MagicTrackpadState::possibleGesture},
        {"swipe left begun at 80 %", "d1 320,0 @0; d2 320,300 @0; m1 255,0 @20", "notificationCenter NOTIFY",
         MagicTrackpadState::swipe},
        {"swipe left begun at 78 %", "d1 312,0 @0; d2 312,300 @0; m1 247,0 @20", "notificationCenter NOTIFY",
         MagicTrackpadState::swipe},
        {"swipe left begun at 50 %", "d1 200,0 @0; d2 200,300 @0; m1 135,0 @20", "forward FORWARD",
         MagicTrackpadState::swipe},
        {"swipe left at 80 % on a surface of width 0", "d1 320,0 @0; d2 320,300 @0; m1 255,0 @20", "forward FORWARD",
         MagicTrackpadState::swipe, true, 0},
        {"swipe right", "d1 100,0 @0; d2 100,300 @0; m1 165,0 @20", "back BACK", MagicTrackpadState::swipe},
        {"slow sideways move scrolls instead", "d1 320,0 @0; d2 320,300 @0; m1 255,0 @100", "scroll H SCROLL",
         MagicTrackpadState::scroll},
        {"swipe is silent afterwards", "d1 100,0 @0; d2 100,300 @0; m1 165,0 @20; m2 165,300 @30; m1 250,0 @40",
         "back BACK", MagicTrackpadState::swipe},
        {"half-lifted touch still pinches against the lifted finger",
         "d1 100,100 @0; d2 200,100 @0; u1 100,100 @20; m2 211,100 @40", "pinchOut PINCH OUT",
         MagicTrackpadState::pinch},
    });
}

// With two fingers, moving one shifts the centroid by half as much. The first finger's 10 px
// therefore give only 5, and the scroll starts when the second finger follows and the total of 10
// passes 8.
TEST(MagicTrackpadStateMachine, Scrolling)
{
    // Once scrolling, a step is measured from event to event: 110 to 118 on one finger is a 4 px
    // step and is sent, while 110 to 113 is 1.5 px and is dropped. The axis is fixed at the start,
    // so 15 px sideways at the centroid send nothing in a vertical scroll. A change in the number
    // of fingers ends the scroll at once, and the later lift of the other finger adds neither a
    // second scroll_end nor a tap.
    runTable({
        {"scroll starts past 8 px", "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40", "scroll SCROLL",
         MagicTrackpadState::scroll},
        {"8 px is not yet a scroll", "d1 100,100 @0; d2 200,100 @0; m1 100,108 @20; m2 200,108 @40", "",
         MagicTrackpadState::possibleGesture},
        {"diagonal translation locks no axis", "d1 100,100 @0; d2 200,100 @0; m1 110,110 @20; m2 210,110 @40", "",
         MagicTrackpadState::possibleGesture},
        {"steps under 4 px are dropped, not carried",
         "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; m1 100,113 @50; m2 200,113 @60",
         "scroll SCROLL", MagicTrackpadState::scroll},
        {"4 px steps scroll", "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; m1 100,118 @50",
         "scroll SCROLL, scroll SCROLL", MagicTrackpadState::scroll},
        {"vertical lock ignores sideways movement",
         "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; m1 130,110 @50; m2 230,110 @60",
         "scroll SCROLL", MagicTrackpadState::scroll},
        {"horizontal scroll", "d1 100,100 @0; d2 100,200 @0; m1 120,100 @100", "scroll H SCROLL",
         MagicTrackpadState::scroll},
        {"lifting ends the scroll", "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; u1 100,110 @50",
         "scroll SCROLL, scroll_end", MagicTrackpadState::touchInit},
        {"a finger put down ends the scroll",
         "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; d3 300,100 @50", "scroll SCROLL, scroll_end",
         MagicTrackpadState::touchInit},
        {"last of two fingers up after the other was lifted",
         "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; u1 100,110 @50; u2 200,110 @60",
         "scroll SCROLL, scroll_end"},
    });
}

// One of three fingers moving 60 px shifts the centroid by 20. Over 400 ms that is slow enough to
// be a drag at once. Over 100 ms it might still grow into a swipe, so nothing is sent until the
// touch has passed 200 ms. 90 px in 50 ms move the centroid 30 px and make the swipe.
TEST(MagicTrackpadStateMachine, ThreeAndFourFingerGestures)
{
    const char *threeDown = "d1 100,100 @0; d2 100,200 @0; d3 100,300 @0; ";
    const auto three = [&](const char *rest) { return std::string(threeDown) + rest; };
    const std::string slowDrag = three("m1 160,100 @400");
    const std::string pending = three("m1 160,100 @100");
    const std::string pendingThenDrag = three("m1 160,100 @100; m2 160,200 @250");
    const std::string swipeRight = three("m1 190,100 @50");
    const std::string swipeLeft = three("m1 10,100 @50");
    const std::string dragLiftOne = three("m1 160,100 @400; u3 100,300 @420");
    const std::string dragLiftAll = three("m1 160,100 @400; m1 170,100 @420; u1 170,100 @440; u2 100,200 @450; "
                                          "u3 100,300 @460");
    // Four fingers in a row (or a column) all stepping 12 px at a time, one finger per event,
    // so that the spread hardly changes while the centroid travels.
    const auto fourSteps = [](bool column, double dx, double dy, double msPerEvent) {
        std::string script;
        for (int k = 0; k < 4; ++k) {
            script += "d" + std::to_string(k + 1) + " " + std::to_string(column ? 100 : 100 + 20 * k) + ","
                      + std::to_string(column ? 100 + 20 * k : 100) + " @0; ";
        }
        double time = 0;
        for (int round = 1; round <= 3; ++round) {
            for (int k = 0; k < 4; ++k) {
                time += msPerEvent;
                // Positions are counted from the start, not from the last event: finger 2 of a
                // row, in round 3 with dy -12, is at (120, 64).
                script += "m" + std::to_string(k + 1) + " " + std::to_string((column ? 100 : 100 + 20 * k) + round * dx)
                          + "," + std::to_string((column ? 100 + 20 * k : 100) + round * dy) + " @"
                          + std::to_string(time) + "; ";
            }
        }
        return script;
    };
    const std::string fourUp = fourSteps(false, 0, -12, 5);
    const std::string fourDown = fourSteps(false, 0, 12, 5);
    const std::string fourRight = fourSteps(true, 12, 0, 5);
    const std::string fourLeft = fourSteps(true, -12, 0, 5);
    const std::string fourSlow = fourSteps(true, 12, 0, 100);
    // The trigger names run against the finger direction: a swipe to the right goes to the left
    // desktop or space, as if the fingers pushed the content. In the spread and pinch rows two
    // opposite corners move by equal amounts, so the centroid ends where it began and no
    // four-finger swipe competes. After a drag the first lift releases the button and the other
    // two send nothing more.
    runTable({
        {"slow horizontal three-finger drag", slowDrag.c_str(), "button down, move DRAG, status 3F DRAG",
         MagicTrackpadState::threeFingerDrag},
        {"fast move waits for a possible swipe", pending.c_str(), "", MagicTrackpadState::possibleGesture},
        {"after 200 ms the pending swipe becomes a drag", pendingThenDrag.c_str(),
         "button down, move DRAG, status 3F DRAG", MagicTrackpadState::threeFingerDrag},
        {"three-finger swipe right", swipeRight.c_str(), "desktopLeft PREV DESKTOP", MagicTrackpadState::swipe},
        {"three-finger swipe left", swipeLeft.c_str(), "desktopRight NEXT DESKTOP", MagicTrackpadState::swipe},
        {"lifting one of three during a drag", dragLiftOne.c_str(), "button down, move DRAG, status 3F DRAG, button up",
         MagicTrackpadState::touchInit},
        {"lifting all after a drag", dragLiftAll.c_str(),
         "button down, move DRAG, status 3F DRAG, move DRAG, button up"},
        {"four fingers spread",
         "d1 100,100 @0; d2 200,100 @0; d3 100,200 @0; d4 200,200 @0; m4 250,250 @20; m1 50,50 @30",
         "showDesktop DESKTOP", MagicTrackpadState::fourFingerGesture},
        {"four fingers pinched",
         "d1 100,100 @0; d2 200,100 @0; d3 100,200 @0; d4 200,200 @0; m4 160,160 @20; m1 140,140 @30",
         "launchpad LAUNCHPAD", MagicTrackpadState::fourFingerGesture},
        {"four-finger swipe up", fourUp.c_str(), "missionControl MISSION", MagicTrackpadState::fourFingerGesture},
        {"four-finger swipe down", fourDown.c_str(), "appExpose APP EXPOSE", MagicTrackpadState::fourFingerGesture},
        {"four-finger swipe right", fourRight.c_str(), "fullScreenLeft PREV SPACE",
         MagicTrackpadState::fourFingerGesture},
        {"four-finger swipe left", fourLeft.c_str(), "fullScreenRight NEXT SPACE",
         MagicTrackpadState::fourFingerGesture},
        {"slow four-finger move", fourSlow.c_str(), "", MagicTrackpadState::possibleGesture},
    });
}

TEST(MagicTrackpadStateMachine, FingersAddedLiftedAndUnknown)
{
    // While others are still down, a lifted finger stays part of the touch, but its own later
    // events have no effect. It leaves when a finger is added or another is cancelled, and the
    // count then covers only the fingers really down. So three fingers with one lifted and one
    // cancelled leave a single finger that moves the pointer. Once a touch has become a pinch or
    // swipe, lifting its fingers quickly is not a tap.
    runTable({
        {"unknown pointer at rest", "m7 10,10 @0; u7 10,10 @10; c7 @20", ""},
        {"unknown pointer during a touch", "d1 100,100 @0; m7 10,10 @10; u7 10,10 @20; c7 @30", "",
         MagicTrackpadState::touchInit},
        {"a lifted finger's events are ignored",
         "d1 100,100 @0; d2 200,100 @0; u1 100,100 @20; m1 300,100 @30; "
         "u1 300,100 @40; c1 @50",
         "", MagicTrackpadState::touchInit},
        // Without dropping the lifted finger, three would count and finger 1 would never lift.
        {"lifted finger leaves when a finger is added",
         "d1 100,100 @0; d2 150,100 @0; u1 100,100 @20; d3 200,100 @30; u2 150,100 @60; u3 200,100 @70",
         "twoFingerTap RIGHT CLICK"},
        {"a lifted finger's id put down again is a new finger",
         "d1 100,100 @0; d2 150,100 @0; u1 100,100 @20; d1 200,100 @30; u2 150,100 @60; u1 200,100 @70",
         "twoFingerTap RIGHT CLICK"},
        {"lifted finger leaves when the other is cancelled",
         "d1 100,100 @0; d2 150,100 @0; d3 200,100 @0; u1 100,100 @20; c2 @30; m3 220,100 @40", "move MOVE",
         MagicTrackpadState::pointerMove},
        {"cancel of the only finger in a half-lifted touch", "d1 100,100 @0; d2 150,100 @0; u1 100,100 @20; c2 @30",
         ""},
        {"a pinch's fingers lifted one after the other click nothing",
         "d1 100,100 @0; d2 200,100 @0; m2 211,100 @20; u1 100,100 @40; u2 211,100 @60", "pinchOut PINCH OUT"},
        {"a swipe's fingers lifted one after the other",
         "d1 100,0 @0; d2 100,300 @0; m1 165,0 @20; u1 165,0 @30; u2 100,300 @40", "back BACK"},
        {"lifted finger and the last one up after resolution",
         "d1 100,100 @0; d2 200,100 @0; u1 100,100 @20; m2 211,100 @40; u2 211,100 @60", "pinchOut PINCH OUT"},
        {"cancel during a drag", "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; m1 110,100 @220; c1 @230",
         "tap CLICK, button down, move DRAG, status DRAG, button up"},
        {"cancel one of two during a scroll",
         "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; c2 @50; m1 100,130 @60",
         "scroll SCROLL, scroll_end, move MOVE", MagicTrackpadState::pointerMove},
    });
}

TEST(MagicTrackpadStateMachine, ForcePress)
{
    // The threshold lies between 2.6 / 4 = 0.65 and 2.7 / 4 = 0.675. A maximum of 1 is excluded
    // because its ratio of 1 would otherwise fire on every ordinary touch, including all scripts
    // without p=. The press fires once, so 4 of 4 right after 2.7 of 4 is silent. A second finger
    // starts the gesture anew and may fire again.
    runTable({
        {"maximum pressure 1 never", "d1 100,100 @0 p=1/1; m1 101,100 @10 p=1/1; u1 101,100 @20", "tap CLICK"},
        {"ratio reached on a move, once",
         "d1 100,100 @0 p=2/4; m1 101,100 @10 p=2.7/4; m1 101,100 @20 p=4/4; u1 101,100 @300", "forcePress FORCE",
         MagicTrackpadState::idle},
        {"below the ratio", "d1 100,100 @0 p=2.6/4; m1 101,100 @10 p=2.6/4", "", MagicTrackpadState::possibleGesture},
        {"on touch-down", "d1 100,100 @0 p=4/4", "forcePress FORCE", MagicTrackpadState::touchInit},
        {"again in the next gesture", "d1 100,100 @0 p=4/4; d2 200,100 @10 p=4/4", "forcePress FORCE, forcePress FORCE",
         MagicTrackpadState::touchInit},
    });
}

TEST(MagicTrackpadStateMachine, HostEventBodies)
{
    MagicTrackpadStateMachine pad(true, 0.66);
    // The first move covers the whole way from the touch-down point: 6 px in 20 ms runs at full gain.
    pad.pointerDown(1, {100, 100}, Time(1'000'999), 1, 1);
    // The time is 1020.999 ms and the payload must say 1020: timestamps are cut to whole
    // milliseconds, not rounded.
    MagicTrackpadCommands first = pad.pointerMove(1, {106, 100}, Time(1'020'999), 1, 1);
    ASSERT_EQ(first.size(), 1u);
    // Before smoothing the step is 6 * 1.3 * 4 = 31.2. The smoothed value starts from 0 and takes
    // 0.33 of it, which gives 10.296.
    const double gained = 6 * 1.3 * 4 * 0.33;
    EXPECT_NEAR(first[0].payload["dx"].get<double>(), gained, 1e-9);
    // dx is taken from the result because it was checked with a tolerance just above. The text
    // comparison then fixes the remaining fields and the form of the numbers.
    Json expected = {{"type", "move"}, {"dx", first[0].payload["dx"]}, {"dy", 0.0}, {"timestamp", 1020}};
    EXPECT_EQ(first[0].payload.dump(), expected.dump());
    EXPECT_EQ(first[0].label, "MOVE");
    EXPECT_FALSE(first[0].triggerId);

    MagicTrackpadCommands second = pad.pointerMove(1, {112, 100}, Time(1'040'999), 1, 1);
    ASSERT_EQ(second.size(), 1u);
    // The same step again gives 0.33 of the new 31.2 plus 0.67 of the previous output: 10.296 +
    // 6.898 = 17.194.
    EXPECT_NEAR(second[0].payload["dx"].get<double>(), gained + 0.67 * gained, 1e-9);

    // Under 0.6 px in both directions is no movement.
    EXPECT_TRUE(pad.pointerMove(1, {112.5, 100.5}, Time(1'060'999), 1, 1).empty());

    MagicTrackpadStateMachine drag(true, 0.66);
    drag.pointerDown(1, {100, 100}, at(0), 1, 1);
    drag.pointerUp(1, {100, 100}, at(50));
    drag.pointerDown(1, {100, 100}, at(200), 1, 1);
    // The press has to come before the move, so that the host has the button down when the pointer
    // starts to travel. The status comes last and has an empty payload, being only a label.
    MagicTrackpadCommands down = drag.pointerMove(1, {110, 100}, at(220), 1, 1);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[0].payload.dump(),
              Json({{"type", "button"}, {"button", "left"}, {"action", "down"}, {"timestamp", 220}}).dump());
    EXPECT_FALSE(down[0].label);
    EXPECT_EQ(down[1].payload["type"], "move");
    EXPECT_EQ(down[2].payload, Json::object());
}

TEST(MagicTrackpadStateMachine, ScrollBodiesAndReleaseVelocity)
{
    MagicTrackpadStateMachine pad(true, 0.66);
    pad.pointerDown(1, {100, 100}, at(0), 1, 1);
    pad.pointerDown(2, {200, 100}, at(0), 1, 1);
    pad.pointerMove(1, {100, 110}, at(20), 1, 1);
    // The first scroll covers the whole way since the touch-down, not just the part beyond 8 px:
    // 10 px at the centroid, times 1.1. On a vertical scroll delta repeats dy.
    MagicTrackpadCommands first = pad.pointerMove(2, {200, 110}, at(40), 1, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].payload.dump(),
              Json({{"type", "scroll"}, {"dx", 0.0}, {"dy", 10 * 1.1}, {"delta", 10 * 1.1}, {"timestamp", 40}}).dump());
    pad.pointerMove(1, {100, 120}, at(60), 1, 1);  // +5 px at the centroid: 5.5
    pad.pointerMove(2, {200, 120}, at(100), 1, 1); // +5 px: 5.5; the sample at 40 ms is now too old
    MagicTrackpadCommands end = pad.pointerUp(1, {100, 120}, at(110));
    ASSERT_EQ(end.size(), 1u);
    // 11 px over the 50 ms from the first kept sample (60 ms) to the lift.
    const double velocity = (5 * 1.1 + 5 * 1.1) / 0.05;
    EXPECT_NEAR(velocity, 220, 1e-9);
    EXPECT_EQ(end[0].payload.dump(), Json({{"type", "scroll_end"},
                                           {"velocityX", 0.0},
                                           {"velocityY", velocity},
                                           {"velocity", velocity},
                                           {"timestamp", 110}})
                                         .dump());

    MagicTrackpadStateMachine sideways(true, 0.66);
    sideways.pointerDown(1, {100, 100}, at(0), 1, 1);
    sideways.pointerDown(2, {100, 200}, at(0), 1, 1);
    // 20 px left on one of two fingers is -10 at the centroid. On a horizontal scroll delta
    // follows dx, sign included.
    MagicTrackpadCommands left = sideways.pointerMove(1, {80, 100}, at(100), 1, 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(
        left[0].payload.dump(),
        Json({{"type", "scroll"}, {"dx", -10 * 1.1}, {"dy", 0.0}, {"delta", -10 * 1.1}, {"timestamp", 100}}).dump());
    // Lifting at the same instant still divides by at least a millisecond.
    MagicTrackpadCommands stop = sideways.pointerUp(2, {100, 200}, at(100));
    ASSERT_EQ(stop.size(), 1u);
    // The only sample is -11 px at 100 ms, the same time as the lift, so the velocity is -11 /
    // 0.001.
    EXPECT_NEAR(stop[0].payload["velocityX"].get<double>(), -11000.0, 1e-6);
    EXPECT_NEAR(stop[0].payload["velocity"].get<double>(), -11000.0, 1e-6);
}

// A new gesture starts without the previous one's smoothing: an upward touch after a fast
// sideways one moves straight up.
TEST(MagicTrackpadStateMachine, SmoothingStartsAfreshWithEachGesture)
{
    MagicTrackpadStateMachine pad(true, 0.66);
    pad.pointerDown(1, {100, 100}, at(0), 1, 1);
    pad.pointerMove(1, {140, 100}, at(20), 1, 1);
    pad.pointerMove(1, {180, 100}, at(40), 1, 1);
    pad.pointerUp(1, {180, 100}, at(60));

    pad.pointerDown(1, {100, 200}, at(500), 1, 1);
    // Had the sideways smoothing survived the lift, 0.67 of the old dx would show up here. The
    // exact 0.0 below rules out even a small rest.
    MagicTrackpadCommands up = pad.pointerMove(1, {100, 190}, at(520), 1, 1);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].payload["dx"].get<double>(), 0.0);
    EXPECT_LT(up[0].payload["dy"].get<double>(), 0.0);
}

// An owner that drops the recogniser mid-gesture gets what releases the host's input.
TEST(MagicTrackpadStateMachine, CancelAllReleasesWhatTheGestureHolds)
{
    // Cancelling also forgets the fingers, so the old finger's later move and lift are unknown and
    // send nothing. It forgets the last tap as well: in the final row the lifts at 50 and 250 are
    // 200 ms apart and would otherwise be a double click.
    runTable({
        {"at rest", "X @0", ""},
        {"during a tap-drag",
         "d1 100,100 @0; u1 100,100 @50; d1 100,100 @200; m1 110,100 @220; X @230; m1 130,100 @240; "
         "u1 130,100 @250",
         "tap CLICK, button down, move DRAG, status DRAG, button up"},
        {"during a scroll", "d1 100,100 @0; d2 200,100 @0; m1 100,110 @20; m2 200,110 @40; X @50; u1 100,110 @60",
         "scroll SCROLL, scroll_end"},
        {"during a three-finger drag", "d1 100,100 @0; d2 100,200 @0; d3 100,300 @0; m1 160,100 @400; X @410",
         "button down, move DRAG, status 3F DRAG, button up"},
        {"mid touch, then a fresh tap is no double click",
         "d1 100,100 @0; u1 100,100 @50; d1 100,100 @100; X @120; d1 100,100 @200; u1 100,100 @250",
         "tap CLICK, tap CLICK"},
    });
    MagicTrackpadStateMachine pad(true, 0.66);
    pad.pointerDown(1, {100, 100}, at(0), 1, 1);
    pad.pointerUp(1, {100, 100}, at(50));
    pad.pointerDown(1, {100, 100}, at(200), 1, 1);
    pad.pointerMove(1, {110, 100}, at(220), 1, 1);
    // This must hold first, because the check after cancelAll would prove nothing if the button
    // had never been down.
    ASSERT_TRUE(MagicTrackpadStateMachineParts::buttonDown(pad));
    pad.cancelAll(at(230));
    EXPECT_FALSE(MagicTrackpadStateMachineParts::buttonDown(pad));
    // A second cancel finds nothing held, so the host gets no second release.
    EXPECT_TRUE(pad.cancelAll(at(240)).empty());
}

} // namespace
} // namespace bruneld
