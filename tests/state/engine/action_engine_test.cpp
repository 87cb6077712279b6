/*
 * Runs actions on an engine built over test doubles and compares the outcome text, the recorded
 * automation calls and what the host was told or sent. Most tests are tables that clear the
 * recordings before a row, because the doubles keep adding to them. executeAction stands for a
 * phone's press and answers through host.sent, while executeActionById gives its outcome to the
 * caller. Pauses end when the manual timers move, so a test can stop halfway, change something and
 * go on. The test with the automation worker is the one that waits in real time.
 */
#include "state/engine/action_engine.h"

#include "action_engine_fixture.h"
#include "platform/host/automation_queue.h"
#include "state/engine/timer_actions_parts.h"
#include "support/run_task.h"

#include <QTest>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using test::makeAction;
using test::makeProfile;
using test::runTask;
using test::Started;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ActionEngineTest = test::ActionEngineFixture;

// --- executeAction from the phone -------------------------------------------------------------

TEST_F(ActionEngineTest, ExecuteActionAnswersWithActionResult)
{
    // The disabled action sits next to the enabled one in the active profile, so its row fails
    // because of isEnabled and not because the lookup missed it.
    auto disabled = makeAction("off", "Off", ActionKind::keystroke, {{"value", "a"}});
    disabled.isEnabled = false;
    host.hostProfiles = {
        makeProfile("prof-004", "Photo",
                    {makeAction("act-ps-001", "Undo", ActionKind::keystroke, {{"value", "ctrl+z"}}), disabled})};
    host.activeProfileId = "prof-004";
    // mob-1 has no bundle of its own here, so its presses are looked up in the host's profiles.
    host.currentDevice = "mob-1";

    struct Row
    {
        const char *name;
        Json body;
        std::optional<Json> reply; // nullopt: no reply at all
        std::vector<std::string> effects;
    };
    // A body without a text actionId gets no reply, as there is no id to answer with. A blank
    // profileId falls back to the active profile, but a named profile that does not exist fails
    // even when the active one holds the action. Failures found while running carry \"Error: \"
    // before the reason; an unknown action without a named profile gets the bare text \"Unknown
    // action\".
    const std::vector<Row> rows = {
        {"no actionId", Json{{"profileId", "prof-004"}}, std::nullopt, {}},
        {"actionId not text", Json{{"actionId", 7}}, std::nullopt, {}},
        {"known action in named profile",
         Json{{"actionId", "act-ps-001"}, {"profileId", "prof-004"}},
         Json{{"actionId", "act-ps-001"}, {"success", true}, {"message", "Executed: Undo"}},
         {"sendKeystroke(ctrl+z)"}},
        {"blank profileId counts as absent",
         Json{{"actionId", "act-ps-001"}, {"profileId", "   "}},
         Json{{"actionId", "act-ps-001"}, {"success", true}, {"message", "Executed: Undo"}},
         {"sendKeystroke(ctrl+z)"}},
        {"unknown action",
         Json{{"actionId", "nope"}},
         Json{{"actionId", "nope"}, {"success", false}, {"message", "Unknown action"}},
         {}},
        {"unknown profile while the action is in the active one",
         Json{{"actionId", "act-ps-001"}, {"profileId", "prof-999"}},
         Json{{"actionId", "act-ps-001"},
              {"success", false},
              {"message", "Error: This tile's profile is no longer on the computer."}},
         {}},
        {"disabled action",
         Json{{"actionId", "off"}},
         Json{{"actionId", "off"}, {"success", false}, {"message", "Error: The tile \"Off\" is turned off."}},
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Replies and calls pile up across rows, and the checks below expect those of one press.
        host.sent.clear();
        automation.clear();
        engine->executeAction(row.body);
        const auto replies = host.sentOf(DataMessageType::actionResult);
        if (row.reply)
            EXPECT_THAT(replies, ElementsAre(*row.reply));
        else
            EXPECT_THAT(replies, IsEmpty());
        EXPECT_EQ(automation.lines(), row.effects);
    }
    EXPECT_TRUE(log.contains("[Host] Executing action: Undo (keystroke)"));
    // The phone gets the plain sentence alone. The log adds the technical cause in brackets.
    EXPECT_TRUE(log.contains("[Host] Action execution error: This tile's profile is no longer on the computer. "
                             "(Exception: Unknown profile)"));
}

TEST_F(ActionEngineTest, ExecuteActionReportsPlatformFailuresInPlainWords)
{
    useActions({makeAction("a", "Bad key", ActionKind::keystroke, {{"value", "ctrl+q"}})});
    // The tile holds ctrl+q while the platform text names nokey, so the \"nokey\" in the reply can
    // only have been taken out of the platform text.
    automation.failWith("sendKeystroke", "Invalid argument(s): Unsupported hotkey token: nokey");
    engine->executeAction(Json{{"actionId", "a"}});
    // No time has to move: a single hotkey has no pause after it, so the reply is there when
    // executeAction returns.
    EXPECT_THAT(host.sentOf(DataMessageType::actionResult),
                ElementsAre(Json{{"actionId", "a"},
                                 {"success", false},
                                 {"message", "Error: The hotkey holds a key that this computer cannot press: "
                                             "\"nokey\". Record the keys again in the editor."}}));
}

TEST_F(ActionEngineTest, APhoneWithAnEmptyOwnSetGetsAFailureForAnyActionIdAndStartsNoTimer)
{
    // Both actions exist in the host's active profile. A lookup that fell through from the phone's
    // empty set to the host would find them and run them.
    useActions({makeAction("act-001", "Launch", ActionKind::appLaunch, {{"value", "notepad.exe"}}),
                makeAction("tmr", "Tea", ActionKind::timer, {{"duration", 30}})});
    host.deviceBundles["mob-empty"] = {};
    host.currentDevice = "mob-empty";
    // The last body names p1, a profile the host has but this phone does not see, so naming it
    // must not open a way in.
    for (const Json &body : {Json{{"actionId", "act-001"}}, Json{{"actionId", "tmr"}},
                             Json{{"actionId", "act-001"}, {"profileId", "p1"}}}) {
        SCOPED_TRACE(body.dump());
        host.sent.clear();
        engine->executeAction(body);
        timers.advance(1s);
        const auto replies = host.sentOf(DataMessageType::actionResult);
        // One reply per press: the phone must hear of the failure, and hear of it once.
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0]["success"], false);
    }
    EXPECT_THAT(automation.lines(), IsEmpty());
    EXPECT_EQ(TimerActionsParts::runtimeCount(engine->timerActions()), 0u);
    EXPECT_THAT(host.sentOf(DataMessageType::timerSync), IsEmpty());
}

TEST_F(ActionEngineTest, PressesBeyondSixtyFourInFlightAreAnsweredAtOnceWithoutRunning)
{
    // Two hotkeys 50 ms apart: each press stays in flight until time moves.
    useActions({makeAction("seq", "Seq", ActionKind::keystroke, {{"sequence", "a,b"}})});
    host.currentDevice = "mob-1";
    const Json press{{"actionId", "seq"}};
    // A press sends its first key at once and then stays in its pause. After this loop 64 presses
    // are open, with 64 keys sent and no answer given.
    for (std::size_t i = 0; i < ActionEngine::maxPressesInFlight; ++i)
        engine->executeAction(press);
    EXPECT_THAT(host.sentOf(DataMessageType::actionResult), IsEmpty()) << "64 may run at once";

    // A flood beyond them is answered at once and queues nothing.
    for (int i = 0; i < 10000; ++i)
        engine->executeAction(press);
    const Json refused{{"actionId", "seq"}, {"success", false}, {"message", "Too many actions at once"}};
    auto replies = host.sentOf(DataMessageType::actionResult);
    // Refusals are answered inside executeAction itself: all 10000 are here although the clock has
    // not moved.
    ASSERT_EQ(replies.size(), 10000u);
    EXPECT_TRUE(std::all_of(replies.begin(), replies.end(), [&](const Json &reply) { return reply == refused; }));
    // Refused presses must not reach the automation, so the count stays at 64 and does not become
    // 10064.
    EXPECT_EQ(automation.lines().size(), ActionEngine::maxPressesInFlight) << "only the first key of each";
    // The warning is written once for the whole flood, so the log does not grow with the number of
    // refused presses.
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         "[Host] More than 64 actions at once: refusing presses until one finishes"),
              1);

    // One second is more than the two pauses of 50 ms that a press needs. The 64 open presses then
    // send their second key, which makes 2 × 64 = 128 calls, and add their answers to the
    // refusals: 10000 + 64 = 10064.
    timers.advance(1s);
    replies = host.sentOf(DataMessageType::actionResult);
    ASSERT_EQ(replies.size(), 10000u + ActionEngine::maxPressesInFlight);
    // The presses that ran finish after the refusals went out, so the newest reply is a success.
    EXPECT_EQ(replies.back(), (Json{{"actionId", "seq"}, {"success", true}, {"message", "Executed: Seq"}}));
    EXPECT_EQ(automation.lines().size(), 2 * ActionEngine::maxPressesInFlight);

    // Once they have finished a press runs again.
    host.sent.clear();
    // If a finished press did not give its place back, the count would still stand at 64 and this
    // one would be refused.
    engine->executeAction(press);
    timers.advance(1s);
    EXPECT_THAT(host.sentOf(DataMessageType::actionResult),
                ElementsAre(Json{{"actionId", "seq"}, {"success", true}, {"message", "Executed: Seq"}}));
}

TEST_F(ActionEngineTest, ResultIsDroppedWhenThePhoneHasGone)
{
    // A macro waits 100 ms after its step. That leaves a moment in which the key has been sent but
    // the result has not, and the channel is closed in it.
    useActions({makeAction("m", "Macro", ActionKind::macro,
                           {{"tasks", Json::array({{{"kind", "keystroke"}, {"keys", "a"}}})}})});
    engine->executeAction(Json{{"actionId", "m"}});
    host.channelOpen = false;
    timers.advance(1s);
    EXPECT_THAT(host.sent, IsEmpty());
    // Losing the phone drops the reply only. The key that was pressed stays pressed, and the
    // action runs to its end.
    EXPECT_EQ(automation.lines(), std::vector<std::string>{"sendKeystroke(a)"});
}

// --- one task per action ----------------------------------------------------------------------

TEST_F(ActionEngineTest, OrdinaryKindsProduceTheirEffects)
{
    // Where two fields could say the same thing one of them wins: value over keys for a hotkey, a
    // sequence over value, and command over value for a shell tile. A hotkey tile with no keys at
    // all, a sensor action and a page indicator succeed without touching the automation.
    struct Row
    {
        const char *name;
        ActionKind kind;
        Json payload;
        std::vector<std::string> effects;
    };
    // Amounts are brought into range instead of being refused: a mouse amount of 0 becomes 1 and
    // the text \"900\" becomes 500, a volume repeat of 50 becomes 20 and \"abc\" becomes 1. A
    // number where text is expected is turned into text, as 42 for a shell command. Blank entries
    // of a sequence are skipped, so \"a, ,b,\" presses a and b.
    const std::vector<Row> rows = {
        {"keystroke value",
         ActionKind::keystroke,
         {{"value", "ctrl+z"}, {"keys", "ctrl+y"}},
         {"sendKeystroke(ctrl+z)"}},
        {"keystroke keys", ActionKind::keystroke, {{"keys", "ctrl+y"}}, {"sendKeystroke(ctrl+y)"}},
        {"keystroke sequence",
         ActionKind::keystroke,
         {{"value", "x"}, {"sequence", "a, ,b,"}},
         {"sendKeystroke(a)", "sendKeystroke(b)"}},
        {"keystroke blank", ActionKind::keystroke, Json::object(), {}},
        {"shell command", ActionKind::shell, {{"command", "echo hi"}, {"value", "other"}}, {"runShell(echo hi)"}},
        {"shell value", ActionKind::shell, {{"value", 42}}, {"runShell(42)"}},
        {"appLaunch", ActionKind::appLaunch, {{"path", "C:\\a.exe"}}, {"launchApp(C:\\a.exe)"}},
        {"webAccess", ActionKind::webAccess, {{"value", "https://x.test/'a"}}, {"openUrl(https://x.test/'a)"}},
        {"text", ActionKind::text, {{"text", "hello"}}, {"sendText(hello)"}},
        {"media default", ActionKind::media, Json::object(), {"sendMediaAction(playPause)"}},
        {"media next", ActionKind::media, {{"operation", "next"}}, {"sendMediaAction(next)"}},
        {"mouse default", ActionKind::mouse, Json::object(), {"sendMouseAction(leftClick, 1)"}},
        {"mouse amount 0", ActionKind::mouse, {{"operation", "moveUp"}, {"amount", 0}}, {"sendMouseAction(moveUp, 1)"}},
        {"mouse amount 900",
         ActionKind::mouse,
         {{"operation", "moveUp"}, {"amount", "900"}},
         {"sendMouseAction(moveUp, 500)"}},
        {"volume up", ActionKind::volume, {{"value", "up"}}, {"sendVolumeAction(up, 1)"}},
        {"volume repeat 50", ActionKind::volume, {{"value", "up"}, {"repeat", 50}}, {"sendVolumeAction(up, 20)"}},
        {"volume repeat abc",
         ActionKind::volume,
         {{"value", "down"}, {"repeat", "abc"}},
         {"sendVolumeAction(down, 1)"}},
        {"volumeKnob", ActionKind::volumeKnob, {{"value", "mute"}}, {"sendVolumeAction(mute, 1)"}},
        {"system default lock", ActionKind::system, Json::object(), {"runSystemOperation(lock)"}},
        {"system sleep", ActionKind::system, {{"operation", "sleep"}}, {"runSystemOperation(sleep)"}},
        {"system shutdown", ActionKind::system, {{"operation", "shutdown"}}, {"runSystemOperation(shutdown)"}},
        {"system closeApp",
         ActionKind::system,
         {{"operation", "closeApp"}, {"processName", "O'Brien.exe"}},
         {"closeApp(O'Brien.exe)"}},
        {"system openPath", ActionKind::system, {{"operation", "openPath"}, {"path", "C:\\x"}}, {"openPath(C:\\x)"}},
        {"audio stop",
         ActionKind::audio,
         {{"mode", "stop"}, {"processName", "vlc"}, {"path", "a.mp3"}},
         {"closeApp(vlc)"}},
        {"audio play", ActionKind::audio, {{"path", "a.mp3"}}, {"openPath(a.mp3)"}},
        {"taskSwitch", ActionKind::taskSwitch, Json::object(), {"sendKeystroke(alt+tab)"}},
        {"sensorAction", ActionKind::sensorAction, {{"value", "shake"}}, {}},
        {"pageIndicator", ActionKind::pageIndicator, Json::object(), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("a", "Label", row.kind, row.payload)});
        automation.clear();
        // outcomeOf moves the clock, which the sequence row needs to get past its first key.
        EXPECT_EQ(outcomeOf("a"), "ok: Executed: Label");
        EXPECT_EQ(automation.lines(), row.effects);
    }
    // A line in the log is the visible trace of a sensor action, whose row expects no calls.
    EXPECT_TRUE(log.contains("[Host] Sensor/HandSign received: shake"));
}

// Each row lacks something its kind cannot do without, and blank text counts as missing. Some rows
// fill a field that must not stand in for it: audio stop has a path but no process name, and one
// key logic tile has a tap action while the gesture asked for is left.
TEST_F(ActionEngineTest, APressThatWouldDoNothingFailsWithAPlainReason)
{
    const struct
    {
        const char *name;
        ActionKind kind;
        Json payload;
        Json runtime;
        // The bare reason. The outcome puts \"error: \" in front of it, and the reply to the phone
        // \"Error: \".
        std::string reason;
    } rows[] = {
        {"appLaunch without a path",
         ActionKind::appLaunch,
         {{"path", " "}},
         {},
         "The tile has no program to open. Choose one in the editor."},
        {"shell without a command",
         ActionKind::shell,
         Json::object(),
         {},
         "The tile has no command to run. Enter one in the editor."},
        {"text without text",
         ActionKind::text,
         {{"text", ""}},
         {},
         "The tile has no text to type. Enter it in the editor."},
        {"webAccess without an address",
         ActionKind::webAccess,
         Json::object(),
         {},
         "The tile has no web address to open. Enter one in the editor."},
        {"audio without a path",
         ActionKind::audio,
         {{"mode", "soundboard"}},
         {},
         "The tile has no sound file to play. Choose one in the editor."},
        {"audio stop without a program",
         ActionKind::audio,
         {{"mode", "stop"}, {"path", "a.mp3"}},
         {},
         "The tile has no program to stop. Enter its process name in the editor."},
        {"volume without a direction",
         ActionKind::volume,
         Json::object(),
         {},
         "The volume tile has no direction (up, down or mute). Choose one in the editor."},
        {"profileSwitch without a profile",
         ActionKind::profileSwitch,
         Json::object(),
         {},
         "The tile has no profile to switch to. Choose one in the editor."},
        {"system openPath without a path",
         ActionKind::system,
         {{"operation", "openPath"}},
         {},
         "The tile has no file or folder to open. Choose one in the editor."},
        {"system closeApp with a blank name",
         ActionKind::system,
         {{"operation", "closeApp"}, {"processName", "  "}},
         {},
         "The tile has no program to close. Enter its process name in the editor."},
        {"system unknown operation",
         ActionKind::system,
         {{"operation", "reboot"}},
         {},
         "The tile's system operation \"reboot\" is not one this computer knows. Choose another in the editor."},
        {"multi action without steps",
         ActionKind::macro,
         {{"tasks", Json::array()}},
         {},
         "The multi action has no steps. Add one in the editor."},
        {"key logic trigger without an action",
         ActionKind::keyLogic,
         {{"tapActionId", "gone-elsewhere"}},
         {{"trigger", "left"}},
         "The tile has no action for the gesture \"left\". Link one in the editor."},
        {"key logic tap without an action",
         ActionKind::keyLogic,
         Json::object(),
         {},
         "The tile has no action for the gesture \"tap\". Link one in the editor."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("a", "Label", row.kind, row.payload)});
        automation.clear();
        // A row without runtime values leaves {} there, which is null and not an object, so an
        // empty object is passed in its place.
        EXPECT_EQ(outcomeOf("a", row.runtime.is_object() ? row.runtime : Json::object()), "error: " + row.reason);
        // The reason must be found before anything is sent, so that a failed press has no effect
        // at all.
        EXPECT_TRUE(automation.lines().empty());
    }
    // The phone reads the same reason, as a failure.
    useActions({makeAction("a", "Open", ActionKind::appLaunch, Json::object())});
    engine->executeAction(Json{{"actionId", "a"}});
    timers.advance(1s);
    EXPECT_THAT(host.sentOf(DataMessageType::actionResult),
                ElementsAre(Json{{"actionId", "a"},
                                 {"success", false},
                                 {"message", "Error: The tile has no program to open. Choose one in the editor."}}));
}

// The device that presses decides what is switched. Without a device it is the host's active
// profile; with mob-1 it is that phone's assigned profile, and the host's stays as it is.
TEST_F(ActionEngineTest, ProfileKindsSwitchTheHostOrTheDevice)
{
    struct Row
    {
        const char *name;
        ActionKind kind;
        Json payload;
        DeviceId device;
        std::string call;
    };
    // The two page kinds take no target. They pass a step from the current profile, -1 for
    // previousPage and 1 for nextPage.
    const std::vector<Row> rows = {
        {"profileSwitch host", ActionKind::profileSwitch, {{"value", "p2"}}, {}, "setActiveProfile(p2)"},
        {"folder device", ActionKind::folder, {{"value", "p2"}}, "mob-1", "setDeviceAssignedProfile(mob-1, p2)"},
        {"pageJump device", ActionKind::pageJump, {{"value", "p2"}}, "mob-1", "setDeviceAssignedProfile(mob-1, p2)"},
        {"previousPage", ActionKind::previousPage, Json::object(), {}, "switchProfileRelative(-1, host)"},
        {"nextPage device", ActionKind::nextPage, Json::object(), "mob-1", "switchProfileRelative(1, mob-1)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("a", "Go", row.kind, row.payload)});
        host.calls.clear();
        EXPECT_EQ(outcomeOf("a", Json::object(), row.device), "ok: Executed: Go");
        // The call made to the host is checked, not a finished switch: no profile p2 is set up
        // here. A second call, such as switching the host as well as the phone, would fail the
        // row.
        EXPECT_THAT(host.calls, ElementsAre(row.call));
    }
}

// A profile may name a program that its input is meant for. Hotkeys, text and scrolling must first
// bring that program to the front, and when that does not work the press fails instead of typing
// into another window.
TEST_F(ActionEngineTest, InputWithAMissingTargetWindowFails)
{
    useActions({makeAction("k", "Undo", ActionKind::keystroke, {{"value", "ctrl+z"}}),
                makeAction("t", "Type", ActionKind::text, {{"text", "hi"}}),
                makeAction("s", "Scroll", ActionKind::mouse, {{"operation", "scrollUp"}}),
                makeAction("c", "Click", ActionKind::mouse, Json::object()),
                makeAction("v", "Louder", ActionKind::volume, {{"value", "up"}})});
    // The name goes into the message and the process name into the focus call, so the two are set
    // differently here to tell them apart.
    host.hostProfiles[0].name = "Photoshop";
    host.hostProfiles[0].targetProcessName = "Photoshop.exe";
    automation.setFocusAnswer(false);

    for (const char *id : {"k", "t", "s"}) {
        SCOPED_TRACE(id);
        automation.clear();
        EXPECT_EQ(outcomeOf(id), "error: The program that the profile \"Photoshop\" sends input to is not open. Open "
                                 "it, or change the profile's target.");
        // The attempt to focus is the whole recording: the input itself was not sent. The empty
        // second argument is the window title, which this profile does not set.
        EXPECT_EQ(automation.lines(), std::vector<std::string>{"focusApplication(Photoshop.exe, )"});
    }
    // Clicks and volume keys act wherever the pointer or the system is: no focus needed.
    automation.clear();
    // The focus answer is still false at this point, so a click or a volume key that tried to
    // focus would fail here.
    EXPECT_EQ(outcomeOf("c"), "ok: Executed: Click");
    EXPECT_EQ(outcomeOf("v"), "ok: Executed: Louder");
    EXPECT_THAT(automation.lines(), ElementsAre("sendMouseAction(leftClick, 1)", "sendVolumeAction(up, 1)"));

    automation.setFocusAnswer(true);
    automation.clear();
    EXPECT_EQ(outcomeOf("k"), "ok: Executed: Undo");
    // Focus has to come before the key, or the key would land in the window that was in front
    // before.
    EXPECT_THAT(automation.lines(), ElementsAre("focusApplication(Photoshop.exe, )", "sendKeystroke(ctrl+z)"));
}

// With the automation on its worker thread every input call really suspends the engine's
// coroutines (on the calling thread they finish at once): each kind that focuses first must
// still come back with its answer.
TEST_F(ActionEngineTest, InputOnTheAutomationWorkerAnswersAsOnTheCallingThread)
{
    useActions({makeAction("k", "Undo", ActionKind::keystroke, {{"value", "ctrl+z"}}),
                makeAction("t", "Type", ActionKind::text, {{"text", "hi"}}),
                makeAction("s", "Scroll", ActionKind::mouse, {{"operation", "scrollUp"}}),
                makeAction("h", "Mode", ActionKind::hotkeySwitch, {{"onKeys", "ctrl+b"}, {"offKeys", "ctrl+n"}}),
                makeAction("v", "Louder", ActionKind::volume, {{"value", "up"}})});
    host.hostProfiles[0].name = "Photoshop";
    host.hostProfiles[0].targetProcessName = "Photoshop.exe";
    // Calls made through this queue run on its worker thread and end up in the same recording
    // double, whose focus answer is set below.
    AutomationQueue queue(automation, AutomationQueue::Thread::worker);
    // A second engine over the fixture's host and timers. The fixture's own engine calls the
    // automation directly and is not used here.
    ActionEngine onWorker(host, queue, timers, std::make_unique<test::FakeScraper>());
    const auto outcome = [&](const std::string &id) {
        Started<std::string> started(onWorker.executeActionById(id, std::nullopt, {}, Json::object()));
        // qWaitFor keeps this thread's event loop running while it asks for done, for at most 5000
        // ms. A coroutine that was never resumed is thus reported with its action id.
        EXPECT_TRUE(QTest::qWaitFor([&] { return started.done(); }, 5000)) << id;
        return started.outcome();
    };
    // Hotkeys and the hotkey switch appear with both focus answers, since success and failure
    // leave the coroutine by different ways. The volume row gets a false answer and still
    // succeeds, because volume does not focus. The first h row stores the switch as on, so the
    // second one is a press towards off.
    const struct
    {
        const char *id;
        bool focusAnswer;
        const char *outcome;
    } rows[] = {
        {"k", true, "ok: Executed: Undo"},
        {"t", true, "ok: Executed: Type"},
        {"s", true, "ok: Executed: Scroll"},
        {"h", true, "ok: Hotkey switch ON: Mode"},
        {"v", false, "ok: Executed: Louder"},
        {"k", false,
         "error: The program that the profile \"Photoshop\" sends input to is not open. Open it, or change the "
         "profile's target."},
        {"h", false,
         "error: The program that the profile \"Photoshop\" sends input to is not open. Open it, or change the "
         "profile's target."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.id) + (row.focusAnswer ? " focused" : " not focused"));
        // Set before the press starts, because the worker may read it as soon as the action is
        // under way.
        automation.setFocusAnswer(row.focusAnswer);
        EXPECT_EQ(outcome(row.id), row.outcome);
    }
}

// Builds 40 hotkeys, 8 more than the limit. The extra ones are left out without an error: the last
// key pressed is number 32, which is h, and the action still reports success.
TEST_F(ActionEngineTest, KeySequencePressesAtMost32HotkeysWith50msGaps)
{
    // f1 to f24, then a to p.
    std::vector<std::string> names;
    for (int i = 1; i <= 24; ++i)
        names.push_back("f" + std::to_string(i));
    // The loop stops by the number of names and not by a letter: 24 function keys and 16 letters
    // make 40.
    for (char c = 'a'; names.size() < 40; ++c)
        names.emplace_back(1, c);
    std::string sequence;
    for (const std::string &name : names)
        sequence += (sequence.empty() ? "" : ",") + name;
    useActions({makeAction("a", "Seq", ActionKind::keystroke, {{"sequence", sequence}}),
                makeAction("blank", "Blank", ActionKind::keystroke, {{"sequence", " , ,,"}})});
    const TimePoint start = timers.now();
    auto started = run("a");
    // 32 pauses of 50 ms make 1600 ms, and this stops at 1599 ms, inside the last one.
    timers.advance(32 * 50ms - 1ms);
    EXPECT_FALSE(started.done()) << "the pause after the last hotkey belongs to the action";
    timers.advance(1ms);
    EXPECT_EQ(started.outcome(), "ok: Executed: Seq");

    const auto &calls = automation.calls();
    ASSERT_EQ(calls.size(), 32u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].line(), "sendKeystroke(" + names[i] + ")");
        // Key i goes out 50 × i ms after the start, the first at 0 ms and the last at 1550 ms.
        // Total time alone would not show keys sent in a bunch.
        EXPECT_EQ(calls[i].at - start, std::chrono::milliseconds(50 * i));
    }
    automation.clear();
    // A sequence made of blanks and commas is a tile without keys: it does nothing and succeeds,
    // like the blank hotkey tile in the table of ordinary kinds.
    EXPECT_EQ(outcomeOf("blank"), "ok: Executed: Blank");
    EXPECT_THAT(automation.lines(), IsEmpty());
}

// --- runtime values ---------------------------------------------------------------------------

TEST_F(ActionEngineTest, OnlyTheKindsOwnRuntimeKeysReachTheTask)
{
    // taskFromAction turns a stored action and the values sent with a press into the task to run.
    // It is called here without an engine, so the rows show the merged task itself before anything
    // acts on it.
    struct Row
    {
        const char *name;
        ActionDefinition action;
        Json runtime;
        Json task;
    };
    // The kind comes from the action, so neither a stored kind key nor one from the phone can turn
    // a mouse or hotkey tile into a shell command. Runtime values pass only if the kind takes
    // them: trigger reaches key logic but not volume. Defaults fill what is missing and stored
    // values replace them, as path 7 replaces the empty path. A shell tile keeps command and value
    // and drops columnSpan.
    const std::vector<Row> rows = {
        {"volume knob values replace the payload",
         makeAction("v", "Vol", ActionKind::volume, {{"value", "up"}}),
         {{"volumeAction", "down"}, {"repeat", 3}},
         {{"kind", "volume"}, {"value", "up"}, {"volumeAction", "down"}, {"repeat", 3}}},
        {"kind and command from the phone are ignored",
         makeAction("k", "Key", ActionKind::keystroke, {{"value", "ctrl+z"}}),
         {{"kind", "shell"}, {"command", "format c:"}, {"value", "alt+f4"}},
         {{"kind", "keystroke"}, {"value", "ctrl+z"}, {"keys", "ctrl+z"}}},
        {"trigger reaches keyLogic",
         makeAction("l", "Logic", ActionKind::keyLogic, {{"tapActionId", "x"}}),
         {{"trigger", "up"}, {"kind", "shell"}},
         {{"kind", "keyLogic"}, {"tapActionId", "x"}, {"trigger", "up"}}},
        {"trigger does not reach a volume action",
         makeAction("v", "Vol", ActionKind::volume, Json::object()),
         {{"trigger", "up"}, {"url", "http://evil.test"}},
         {{"kind", "volume"}, {"value", ""}}},
        {"stored kind key cannot rename the task",
         makeAction("m", "Mouse", ActionKind::mouse, {{"kind", "shell"}, {"amount", 3}}),
         Json::object(),
         {{"kind", "mouse"}, {"operation", "leftClick"}, {"amount", 3}}},
        {"shell keeps nothing else",
         makeAction("s", "Sh", ActionKind::shell, {{"value", "dir"}, {"columnSpan", 2}}),
         Json::object(),
         {{"kind", "shell"}, {"command", "dir"}, {"value", "dir"}}},
        {"periodic defaults",
         makeAction("p", "Every", ActionKind::periodic, Json::object()),
         Json::object(),
         {{"kind", "periodic"}, {"interval", 5}, {"label", "Every"}}},
        {"system defaults then payload",
         makeAction("y", "Sys", ActionKind::system, {{"path", 7}}),
         Json::object(),
         {{"kind", "system"}, {"operation", "lock"}, {"path", 7}, {"processName", ""}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The full texts must match, so an extra key that slipped through fails a row just as a
        // missing one does.
        EXPECT_EQ(ActionEngine::taskFromAction(row.action, row.runtime).dump(), row.task.dump());
    }

    useActions({makeAction("v", "Vol", ActionKind::volume, {{"value", "up"}})});
    // The merged task holds both value up and volumeAction down. Running it shows which one
    // counts: volumeAction, three times.
    EXPECT_EQ(outcomeOf("v", {{"volumeAction", "down"}, {"repeat", 3}}), "ok: Executed: Vol");
    EXPECT_THAT(automation.lines(), ElementsAre("sendVolumeAction(down, 3)"));
}

TEST_F(ActionEngineTest, KeyLogicRunsTheTriggersActionOrTheTrackpadGesture)
{
    // This pad links an action to scrollDown alone, so its other gestures must fall back to the
    // built-in trackpad behaviour.
    const Json trackpad{{"useCase", "magicTrackpad"}, {"controlSurface", "trackpad"}, {"scrollDownActionId", "k"}};
    useActions({makeAction("logic", "Stick", ActionKind::keyLogic, {{"tapActionId", "k"}, {"upActionId", "t"}}),
                makeAction("pad", "Pad", ActionKind::keyLogic, trackpad),
                makeAction("k", "Key", ActionKind::keystroke, {{"value", "enter"}}),
                makeAction("t", "Type", ActionKind::text, {{"text", "up!"}})});
    // With a target set, each step that focuses leaves a line, which shows which gestures raise
    // the program first.
    host.hostProfiles[0].targetProcessName = "code";

    struct Row
    {
        const char *name;
        std::string id;
        Json runtime;
        std::vector<std::string> effects;
    };
    // A missing or blank trigger means tap. On the pad a linked action goes before the built-in
    // gesture: scrollDown presses enter and does not scroll, while scrollUp has no link and
    // scrolls by 4. The tap clicks without focusing, because raising a window could change what
    // lies under the pointer.
    const std::vector<Row> rows = {
        {"no trigger is tap", "logic", Json::object(), {"focusApplication(code, )", "sendKeystroke(enter)"}},
        {"blank trigger is tap", "logic", {{"trigger", "  "}}, {"focusApplication(code, )", "sendKeystroke(enter)"}},
        {"up", "logic", {{"trigger", "up"}}, {"focusApplication(code, )", "sendText(up!)"}},
        {"trackpad scrollUp raises then scrolls",
         "pad",
         {{"trigger", "scrollUp"}},
         {"focusApplication(code, )", "sendMouseAction(scrollUp, 4)"}},
        {"trackpad trigger with action",
         "pad",
         {{"trigger", "scrollDown"}},
         {"focusApplication(code, )", "sendKeystroke(enter)"}},
        {"trackpad tap clicks in place", "pad", Json::object(), {"sendMouseAction(leftClick, 1)"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        automation.clear();
        // \"ok: Executed\" is 12 characters long. The label that follows it is left out of the
        // comparison.
        EXPECT_EQ(outcomeOf(row.id, row.runtime).substr(0, 12), "ok: Executed");
        EXPECT_EQ(automation.lines(), row.effects);
    }
}

TEST_F(ActionEngineTest, KeysThatCannotBeSentAndUnknownTriggersFailWithoutSendingAnything)
{
    useActions({makeAction("logic", "Stick", ActionKind::keyLogic, {{"tapActionId", "k"}}),
                makeAction("k", "Key", ActionKind::keystroke, {{"value", "enter"}})});
    automation.clear();
    // The tile has a tap action, but an unknown gesture does not fall back to it.
    EXPECT_EQ(outcomeOf("logic", {{"trigger", "bogus"}}), "error: This tile does not know the gesture \"bogus\".");
    EXPECT_THAT(automation.lines(), IsEmpty());

    std::string long300;
    while (long300.size() < 300)
        long300 += "a+";
    // The loop ends with 300 characters and a plus at the end. Cutting that plus leaves 150 keys
    // joined by 149 pluses, so the row fails for having more than 32 keys and not for a plus
    // without a key.
    long300.resize(299);
    // The column shown is the part of the tile that the message quotes: a long hotkey is cut to 40
    // characters and an ellipsis, and for a sequence just the bad entry is named. The sequence row
    // also shows that all entries are checked first, since a and b would be fine by themselves but
    // are not sent.
    const struct
    {
        const char *name;
        Json payload;
        std::string shown;
        std::string error;
    } rows[] = {
        {"a modifier twice and a trailing plus",
         {{"value", "ctrl+ctrl+"}},
         "ctrl+ctrl+",
         "a \"+\" without a key on one side"},
        {"a leading plus", {{"value", "+a"}}, "+a", "a \"+\" without a key on one side"},
        {"300 characters", {{"value", long300}}, long300.substr(0, 40) + "…", "more than 32 keys"},
        {"an unknown name", {{"value", "ctrl+bogus"}}, "ctrl+bogus", "unknown key \"bogus\""},
        {"an unknown first name", {{"value", "bogus"}}, "bogus", "unknown key \"bogus\""},
        {"one bad entry of a sequence", {{"sequence", "a,b,nokey"}}, "nokey", "unknown key \"nokey\""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("bad", "Bad", ActionKind::keystroke, row.payload)});
        automation.clear();
        EXPECT_EQ(outcomeOf("bad"), "error: The hotkey \"" + row.shown + "\" cannot be sent: " + row.error
                                        + ". Record the keys again in the editor.");
        EXPECT_THAT(automation.lines(), IsEmpty()) << "nothing sent, not even the focus";
    }
    // Both key sets are bad. The switch has no stored state and so is off, which makes the press
    // go to on, and onKeys is the one that gets reported.
    useActions({makeAction("switch", "Switch", ActionKind::hotkeySwitch, {{"onKeys", "ctrl+"}, {"offKeys", "+b"}})});
    automation.clear();
    EXPECT_EQ(outcomeOf("switch"), "error: The hotkey \"ctrl+\" cannot be sent: a \"+\" without a key on one side. "
                                   "Record the keys again in the editor.");
}

TEST_F(ActionEngineTest, TrackpadTriggerTable)
{
    // Some gestures share an effect: forcePress and threeFingerTap both look up, and the
    // fullScreen pair moves between desktops like the desktop pair. Scrolling goes by 4, the rest
    // by 1. The pinches are easy to mix up: pinchIn zooms out and pinchOut zooms in.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"tap", "sendMouseAction(leftClick, 1)"},
        {"secondaryClick", "sendMouseAction(rightClick, 1)"},
        {"scrollUp", "sendMouseAction(scrollUp, 4)"},
        {"scrollDown", "sendMouseAction(scrollDown, 4)"},
        {"back", "sendMouseAction(browserBack, 1)"},
        {"forward", "sendMouseAction(browserForward, 1)"},
        {"pinchIn", "sendMouseAction(zoomOut, 1)"},
        {"pinchOut", "sendMouseAction(zoomIn, 1)"},
        {"smartZoom", "sendMouseAction(smartZoom, 1)"},
        {"forcePress", "sendMouseAction(lookupPreview, 1)"},
        {"threeFingerTap", "sendMouseAction(lookupPreview, 1)"},
        {"missionControl", "sendMouseAction(missionControl, 1)"},
        {"appSwitch", "sendMouseAction(appSwitch, 1)"},
        {"notificationCenter", "sendMouseAction(notificationCenter, 1)"},
        {"desktopLeft", "sendMouseAction(desktopLeft, 1)"},
        {"fullScreenLeft", "sendMouseAction(desktopLeft, 1)"},
        {"desktopRight", "sendMouseAction(desktopRight, 1)"},
        {"fullScreenRight", "sendMouseAction(desktopRight, 1)"},
        {"rotateClockwise", "sendMouseAction(rotateClockwise, 1)"},
        {"rotateCounterClockwise", "sendMouseAction(rotateCounterClockwise, 1)"},
        {"showDesktop", "sendMouseAction(showDesktop, 1)"},
        {"launchpad", "sendMouseAction(launchpad, 1)"},
        {"appExpose", "sendMouseAction(appExpose, 1)"},
        {"wiggle", ""},
    };
    for (const auto &[trigger, line] : rows) {
        SCOPED_TRACE(trigger);
        automation.clear();
        // The last row, wiggle, is no known gesture and still answers ok without a call. A plain
        // key logic tile refuses an unknown gesture instead.
        EXPECT_TRUE(runTask(engine->performMagicTrackpadTrigger(trigger)).ok);
        EXPECT_EQ(automation.lines(), line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
    }
    // This answer is tied to focusing the target first. In the key logic test above, scrollUp on
    // the pad raises the program before it scrolls, while tap clicks without raising it.
    for (const char *trigger : {"scrollUp", "scrollDown", "back", "forward", "pinchIn", "pinchOut", "smartZoom",
                                "forcePress", "threeFingerTap"})
        EXPECT_TRUE(ActionEngine::magicTrackpadTriggerUsesForegroundWindow(trigger)) << trigger;
    for (const char *trigger : {"tap", "secondaryClick", "missionControl", "desktopLeft", ""})
        EXPECT_FALSE(ActionEngine::magicTrackpadTriggerUsesForegroundWindow(trigger)) << trigger;
}

// --- kinds the engine runs itself -------------------------------------------------------------

Json keyTask(const std::string &keys)
{
    // A step as a macro stores it. A hotkey reads value before keys, so leaving value out makes
    // keys count.
    return Json{{"kind", "keystroke"}, {"keys", keys}};
}

// A macro stops at the first step that fails and passes that step's reason on. Steps that ran
// before it are not taken back, which is why the failing rows still show the first key.
TEST_F(ActionEngineTest, MacroRunsItsTasksWith100msAfterEach)
{
    useActions(
        {makeAction("m", "Two", ActionKind::macro, {{"tasks", Json::array({keyTask("a"), keyTask("b")})}}),
         makeAction("empty", "None", ActionKind::macro, Json::object()),
         makeAction(
             "fail", "Fails", ActionKind::macro,
             {{"tasks", Json::array({keyTask("a"), {{"kind", "actionRef"}, {"actionId", "gone"}}, keyTask("never")})}}),
         makeAction("self", "Self", ActionKind::macro,
                    {{"tasks", Json::array({keyTask("a"), {{"kind", "actionRef"}, {"actionId", "self"}}})}}),
         makeAction("bad", "Bad", ActionKind::macro, {{"tasks", "keystroke"}})});
    const TimePoint start = timers.now();
    // The volume value sent along belongs to another kind and must not change what the steps do.
    auto started = run("m", {{"volumeAction", "up"}});
    // Two steps with 100 ms after each end at 200 ms. At 199 ms the second key is long sent, at
    // 100 ms, but the pause after it still belongs to the macro.
    timers.advance(199ms);
    EXPECT_FALSE(started.done());
    timers.advance(1ms);
    EXPECT_EQ(started.outcome(), "ok: Macro executed: Two");
    ASSERT_EQ(automation.calls().size(), 2u);
    EXPECT_EQ(automation.calls()[0].at - start, 0ms);
    EXPECT_EQ(automation.calls()[1].at - start, 100ms);

    struct Row
    {
        const char *id;
        std::string outcome;
        std::vector<std::string> effects;
    };
    // Links are followed when their step is reached, not checked in advance, so both broken links
    // let the first key through. Tasks that are not a list are noticed before any step runs.
    const std::vector<Row> rows = {
        {"fail",
         "error: The linked action \"gone\" is no longer in this profile. Choose another in the editor.",
         {"sendKeystroke(a)"}},
        {"self",
         "error: The action \"self\" would run itself again through its links. Change its linked actions in the "
         "editor.",
         {"sendKeystroke(a)"}},
        {"bad", "error: The tile's stored settings are damaged. Edit the tile to set them again.", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        automation.clear();
        EXPECT_EQ(outcomeOf(row.id), row.outcome);
        EXPECT_EQ(automation.lines(), row.effects);
    }
    // The guard lets go on every way out: the failed macro can run again at once.
    automation.clear();
    EXPECT_EQ(outcomeOf("self"), "error: The action \"self\" would run itself again through its links. Change its "
                                 "linked actions in the editor.");
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(a)"));
}

TEST_F(ActionEngineTest, NestedActionRefsShareTheGuard)
{
    // The guard bars an action only while it is still running further up the chain of links. inner
    // has ended before outer links to it again, so two steps in a row may name it. The blanks
    // around \" inner \" are removed before the lookup. ring1 and ring2 are of different kinds, so
    // the chain has to be handed on through a ticker and a toggle for the loop to be noticed.
    useActions({makeAction("outer", "Outer", ActionKind::macro,
                           {{"tasks", Json::array({{{"kind", "actionRef"}, {"actionId", " inner "}},
                                                   {{"kind", "actionRef"}, {"actionId", "inner"}}})}}),
                makeAction("inner", "Inner", ActionKind::macro, {{"tasks", Json::array({keyTask("x")})}}),
                makeAction("ring1", "R1", ActionKind::lcdTicker, {{"tapActionId", "ring2"}}),
                makeAction("ring2", "R2", ActionKind::toggle, {{"onActionId", "ring1"}})});
    EXPECT_EQ(outcomeOf("outer"), "ok: Macro executed: Outer") << "an action may run twice in sequence";
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(x)", "sendKeystroke(x)"));
    // ring1 runs ring2, which links back to ring1. The message names the action that would start a
    // second time, not the one holding the link.
    EXPECT_EQ(outcomeOf("ring1"), "error: The action \"ring1\" would run itself again through its links. Change its "
                                  "linked actions in the editor.");
}

TEST_F(ActionEngineTest, AStepNamesItsKindByNameOrByTheFieldItFillsAndAnUnknownOneDoesNothing)
{
    struct Row
    {
        const char *name;
        Json step;
        std::vector<std::string> effects;
    };
    // The first five kinds are names of fields: path opens a program, command runs a shell line,
    // url opens a page, and keys and value both press a hotkey. A toggle is a real kind, but not
    // one that a step can run this way, so it does nothing, just like an unknown or missing kind.
    const std::vector<Row> rows = {
        {"path", {{"kind", "path"}, {"value", "C:\\a.exe"}}, {"launchApp(C:\\a.exe)"}},
        {"command", {{"kind", "command"}, {"command", "echo hi"}}, {"runShell(echo hi)"}},
        {"url", {{"kind", "url"}, {"url", "https://x.test/"}}, {"openUrl(https://x.test/)"}},
        {"keys", {{"kind", "keys"}, {"value", "ctrl+c"}}, {"sendKeystroke(ctrl+c)"}},
        {"value", {{"kind", "value"}, {"value", "ctrl+v"}}, {"sendKeystroke(ctrl+v)"}},
        {"kind by name", {{"kind", "media"}, {"operation", "next"}}, {"sendMediaAction(next)"}},
        {"a kind run elsewhere", {{"kind", "toggle"}, {"value", "ctrl+c"}}, {}},
        {"unknown kind", {{"kind", "teleport"}, {"value", "ctrl+c"}}, {}},
        {"no kind", {{"value", "ctrl+c"}}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("m", "Steps", ActionKind::macro, {{"tasks", Json::array({row.step})}})});
        automation.clear();
        // A step that does nothing is not a failure, so the macro succeeds and would go on to its
        // next step.
        EXPECT_EQ(outcomeOf("m"), "ok: Macro executed: Steps");
        EXPECT_EQ(automation.lines(), row.effects);
    }
}

TEST_F(ActionEngineTest, RandomActionRunsOneOfItsTasks)
{
    // The last action has a plain text as its task where an object belongs. That is reported as
    // damaged settings, unlike an empty list, which is something the user can fill.
    useActions({makeAction("one", "One", ActionKind::randomAction, {{"tasks", Json::array({keyTask("a")})}}),
                makeAction("three", "Three", ActionKind::randomAction,
                           {{"tasks", Json::array({keyTask("a"), keyTask("b"), keyTask("c")})}}),
                makeAction("none", "None", ActionKind::randomAction, {{"tasks", Json::array()}}),
                makeAction("entry", "Entry", ActionKind::randomAction, {{"tasks", Json::array({"a"})}})});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(outcomeOf("one"), "ok: Random action executed: One");
    // With one task there is nothing to choose, so five presses give the same key five times.
    EXPECT_EQ(automation.lines(), std::vector<std::string>(5, "sendKeystroke(a)"));

    automation.clear();
    std::set<std::string> seen;
    // If the pick is even, the chance that 60 presses miss one of the three tasks is about 3 ×
    // (2/3)^60, far below one in a billion, so the check on all three does not fail by bad luck.
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(outcomeOf("three"), "ok: Random action executed: Three");
        // The recording is not cleared inside the loop, so the last line is the one of this press.
        seen.insert(automation.lines().back());
    }
    // One call per press: a random action runs one task and not the whole list.
    EXPECT_EQ(automation.calls().size(), 60u);
    EXPECT_EQ(seen.size(), 3u) << "every task can be picked";

    EXPECT_EQ(outcomeOf("none"), "error: The random action has no tasks. Add one in the editor.");
    EXPECT_EQ(outcomeOf("entry"), "error: The tile's stored settings are damaged. Edit the tile to set them again.");
}

TEST_F(ActionEngineTest, ToggleRunsTheLinkedActionAndStoresItsNewState)
{
    useActions({makeAction("tg", "Mic", ActionKind::toggle, {{"onActionId", "on"}, {"offActionId", "off"}}),
                makeAction("on", "Mute", ActionKind::keystroke, {{"value", "ctrl+m"}}),
                makeAction("off", "Unmute", ActionKind::keystroke, {{"value", "ctrl+u"}})});

    // No isOn is stored yet, which counts as off, so the first press runs the ON action and the
    // second the OFF action. The linked action's own outcome follows the prefix.
    EXPECT_EQ(outcomeOf("tg"), "ok: Toggle ON: Executed: Mute");
    EXPECT_EQ(host.hostAction("p1", "tg")->payload["isOn"], true);
    EXPECT_EQ(outcomeOf("tg"), "ok: Toggle OFF: Executed: Unmute");
    EXPECT_EQ(host.hostAction("p1", "tg")->payload["isOn"], false);
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(ctrl+m)", "sendKeystroke(ctrl+u)"));
    // One write per press. The new state is stored through the host as an update of the profile,
    // so it is still there for the next press.
    EXPECT_THAT(host.calls, ElementsAre("updateProfile(p1)", "updateProfile(p1)"));
}

TEST_F(ActionEngineTest, ToggleFailuresKeepTheState)
{
    struct Row
    {
        const char *name;
        Json payload;
        std::string outcome;
    };
    // The linked action is chosen by the state the toggle is going to: with isOn true the OFF
    // action is needed, and an ON action does not stand in for it. A text such as \"yes\" is not
    // read as true but reported as damaged.
    const std::vector<Row> rows = {
        {"on not configured", Json::object(), "error: The toggle has no ON action. Choose one in the editor."},
        {"off not configured",
         {{"isOn", true}, {"onActionId", "k"}},
         "error: The toggle has no OFF action. Choose one in the editor."},
        {"linked missing",
         {{"onActionId", "gone"}},
         "error: The linked action \"gone\" is no longer in this profile. Choose another in the editor."},
        {"links itself",
         {{"onActionId", "tg"}},
         "error: The action \"tg\" would run itself again through its links. Change its linked actions in the editor."},
        {"linked fails", {{"onActionId", "bad"}}, "error: nope"},
        {"isOn not boolean",
         {{"isOn", "yes"}, {"onActionId", "k"}},
         "error: The tile's stored settings are damaged. Edit the tile to set them again."},
    };
    // Stays in force for all rows, but only the row that links to the shell action reaches
    // runShell.
    automation.failWith("runShell", "nope");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("tg", "Toggle", ActionKind::toggle, row.payload),
                    makeAction("k", "Key", ActionKind::keystroke, {{"value", "a"}}),
                    makeAction("bad", "Bad", ActionKind::shell, {{"command", "x"}})});
        host.calls.clear();
        EXPECT_EQ(outcomeOf("tg"), row.outcome);
        // The state is written after the linked action has succeeded. Written earlier, a failed
        // press would leave the tile showing a state that was never reached.
        EXPECT_THAT(host.calls, IsEmpty());
        // The whole payload is compared, so the first row also fails if an isOn key is added where
        // there was none.
        EXPECT_EQ(host.hostAction("p1", "tg")->payload, row.payload);
    }
}

// The linked macro takes 100 ms, and the profile can be edited in that time. The toggle must then
// change just its own state in the profile as it stands, not store the copy it had when the press
// began.
TEST_F(ActionEngineTest, ToggleWritesIntoTheProfileAsItIsAtWriteTime)
{
    useActions({makeAction("tg", "Lights", ActionKind::toggle, {{"onActionId", "slow"}}),
                makeAction("slow", "Slow", ActionKind::macro, {{"tasks", Json::array({keyTask("a")})}}),
                makeAction("other", "Other", ActionKind::keystroke)});
    // The key has been sent by now, and the toggle waits in the macro's pause with its state not
    // yet written.
    auto started = run("tg");
    // An edit lands while the linked macro waits.
    host.hostProfiles[0].actions[2] = host.hostProfiles[0].actions[2].copyWith({.label = "Renamed"});
    host.hostProfiles[0].name = "Renamed profile";
    timers.advance(100ms);
    EXPECT_EQ(started.outcome(), "ok: Toggle ON: Macro executed: Slow");
    // Writing back the profile read at the start would undo both edits, this name and the label
    // below.
    EXPECT_EQ(host.hostProfiles[0].name, "Renamed profile");
    EXPECT_EQ(host.hostAction("p1", "other")->label, "Renamed");
    EXPECT_EQ(host.hostAction("p1", "tg")->payload["isOn"], true);
    // The clock stands 100 ms after the start, so the stamp is the time of the write and not of
    // the press.
    EXPECT_EQ(host.hostProfiles[0].updatedAt, timers.now());
}

TEST_F(ActionEngineTest, SwitchStateOfADeviceWithItsOwnBundleGoesIntoThatBundle)
{
    const auto bundleProfile = makeProfile("d1", "Phone deck",
                                           {makeAction("tg", "T", ActionKind::toggle, {{"onActionId", "k"}}),
                                            makeAction("hs", "H", ActionKind::hotkeySwitch, {{"onKeys", "f1"}}),
                                            makeAction("k", "K", ActionKind::keystroke, {{"value", "a"}})});
    host.deviceBundles["mob-1"] = {bundleProfile};
    // The host has a toggle with the same id, so a state stored in the wrong place shows up there.
    // Its link k exists only in the phone's bundle, which means the press can succeed only if the
    // link is also looked up there.
    useActions({makeAction("tg", "Host toggle", ActionKind::toggle, {{"onActionId", "k"}})});
    EXPECT_EQ(outcomeOf("tg", Json::object(), "mob-1"), "ok: Toggle ON: Executed: K");
    EXPECT_EQ(outcomeOf("hs", Json::object(), "mob-1"), "ok: Hotkey switch ON: H");
    // Both kinds of switch go through the same call for a bundle, with the device and the profile
    // id. The host's updateProfile is not called.
    EXPECT_THAT(host.calls,
                ElementsAre("updateDeviceBundleProfile(mob-1, d1)", "updateDeviceBundleProfile(mob-1, d1)"));
    EXPECT_EQ(host.deviceBundles["mob-1"][0].actions[0].payload["isOn"], true);
    EXPECT_EQ(host.deviceBundles["mob-1"][0].actions[1].payload["isOn"], true);
    // The host's toggle has never been pressed, so it must not even hold the key with the value
    // false.
    EXPECT_EQ(host.hostAction("p1", "tg")->payload.contains("isOn"), false);
}

TEST_F(ActionEngineTest, HotkeySwitchPressesTheKeysOfItsNewState)
{
    // The second switch is stored as on and needs OFF keys. Its ON keys must not be pressed in
    // their place.
    useActions({makeAction("hs", "Caps", ActionKind::hotkeySwitch, {{"onKeys", "ctrl+1"}, {"offKeys", "ctrl+2"}}),
                makeAction("none", "None", ActionKind::hotkeySwitch, {{"isOn", true}, {"onKeys", "a"}})});
    host.hostProfiles[0].name = "Editor";
    // The target is given by its window title this time, so it is the second argument of the focus
    // call and the first stays empty.
    host.hostProfiles[0].targetWindowTitle = "Report";

    EXPECT_EQ(outcomeOf("hs"), "ok: Hotkey switch ON: Caps");
    EXPECT_EQ(outcomeOf("hs"), "ok: Hotkey switch OFF: Caps");
    // Each press focuses again before it sends, since another window may have come to the front in
    // between.
    EXPECT_THAT(automation.lines(), ElementsAre("focusApplication(, Report)", "sendKeystroke(ctrl+1)",
                                                "focusApplication(, Report)", "sendKeystroke(ctrl+2)"));
    EXPECT_EQ(outcomeOf("none"), "error: The hotkey switch has no OFF keys. Record them in the editor.");

    // A missing target is a failure, not a success: nothing is pressed and the state stays.
    automation.setFocusAnswer(false);
    automation.clear();
    host.calls.clear();
    EXPECT_EQ(outcomeOf("hs"), "error: The program that the profile \"Editor\" sends input to is not open. Open it, or "
                               "change the profile's target.");
    EXPECT_THAT(automation.lines(), ElementsAre("focusApplication(, Report)"));
    EXPECT_THAT(host.calls, IsEmpty());
    // The two presses above left isOn stored as false. A failed press that stored its state anyway
    // would make it true, and the next press would send the wrong keys.
    EXPECT_EQ(host.hostAction("p1", "hs")->payload["isOn"], false);
}

TEST_F(ActionEngineTest, LcdTickerRunsItsTapAction)
{
    useActions({makeAction("plain", "BTC", ActionKind::lcdTicker, Json::object()),
                makeAction("tap", "ETH", ActionKind::lcdTicker, {{"tapActionId", "k"}}),
                makeAction("lost", "SOL", ActionKind::lcdTicker, {{"tapActionId", "gone"}}),
                makeAction("k", "Key", ActionKind::keystroke, {{"value", "f5"}}),
                makeAction("danger", "Danger", ActionKind::shell, {{"command", "rm"}})});
    // A ticker without a tap action is a display: tapping it succeeds and runs nothing.
    EXPECT_EQ(outcomeOf("plain"), "ok: Ticker active: BTC");
    // The outcome is the linked action's own, without a prefix such as a toggle adds.
    EXPECT_EQ(outcomeOf("tap"), "ok: Executed: Key");
    EXPECT_EQ(outcomeOf("lost"),
              "error: The linked action \"gone\" is no longer in this profile. Choose another in the editor.");
    // The phone cannot choose what a ticker runs.
    EXPECT_EQ(outcomeOf("plain", {{"tapActionId", "danger"}}), "ok: Ticker active: BTC");
    // One line for all four presses: neither the ticker without a link, nor the one with a lost
    // link, nor the action named by the phone has run anything.
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(f5)"));
}

TEST_F(ActionEngineTest, ScrapingActionReportsWhatMatched)
{
    ScrapedMediaCard card;
    card.title = "First film";
    struct Row
    {
        const char *name;
        Json payload;
        std::optional<std::string> text;
        std::vector<ScrapedMediaCard> cards;
        std::string outcome;
        // The request as FakeScraper writes it down, or empty when the tile must fail before it
        // asks for anything.
        std::string request;
    };
    // The address and selector are trimmed before the request and the result after it, so \" 42.1
    // \" is reported as 42.1. value serves as the address when url is missing. Big_Title is passed
    // on unchanged, while the message shows it with a dot in front. Without an itemSelector the
    // cards request passes an empty one, which leaves the space at its end. For several cards the
    // outcome gives their number and the first title.
    const std::vector<Row> rows = {
        {"text",
         {{"url", " https://x.test "}, {"selector", " .price "}},
         " 42.1 ",
         {},
         "ok: Scraped: 42.1",
         "text https://x.test .price"},
        {"value as url",
         {{"value", "https://y.test"}, {"selector", "h1"}},
         "Hi",
         {},
         "ok: Scraped: Hi",
         "text https://y.test h1"},
        {"no match",
         {{"url", "https://x.test"}, {"selector", "Big_Title"}},
         std::nullopt,
         {},
         "error: Nothing on the page matched the selector \".Big_Title\".",
         "text https://x.test Big_Title"},
        {"cards",
         {{"url", "https://x.test"}, {"selector", "ul"}, {"displayMode", "cards"}, {"itemSelector", "li"}},
         std::nullopt,
         {card, card},
         "ok: Scraped 2 cards: First film",
         "cards https://x.test ul li"},
        {"no cards",
         {{"url", "https://x.test"}, {"selector", "ul"}, {"displayMode", "cards"}},
         std::nullopt,
         {},
         "error: No cards on the page matched the selector \"ul\".",
         "cards https://x.test ul "},
        {"no url",
         {{"selector", "h1"}},
         std::nullopt,
         {},
         "error: The scraping tile has no web address. Enter one in the editor.",
         ""},
        {"no selector",
         {{"url", "https://x.test"}},
         std::nullopt,
         {},
         "error: The scraping tile has no CSS selector. Enter one in the editor.",
         ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("s", "Scrape", ActionKind::scraping, row.payload)});
        scraper->text = row.text;
        scraper->cards = row.cards;
        scraper->requests.clear();
        // The phone sends another address along. The recorded request must still hold the stored
        // one, so a press cannot choose which page is loaded.
        EXPECT_EQ(outcomeOf("s", {{"url", "https://evil.test"}}), row.outcome);
        EXPECT_EQ(scraper->requests,
                  row.request.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.request});
    }
    // A page that cannot be fetched, or a selector that is no selector, in plain words; the log
    // keeps the network's own text.
    useActions({makeAction("s", "Scrape", ActionKind::scraping, {{"url", "https://x.test"}, {"selector", "h1"}})});
    // The engine tells failures apart by their text. One about the network is replaced with a
    // plain sentence that names the page; one about the selector is kept, because its position
    // helps to correct it, and gets advice added.
    scraper->failure = "Request to https://x.test failed: Host x.test not found";
    EXPECT_EQ(outcomeOf("s"), "error: Could not load the page https://x.test. Check its address and this computer's "
                              "network.");
    scraper->failure = "Invalid selector \"h1[\": an attribute without \"]\" at position 3";
    EXPECT_EQ(outcomeOf("s"), "error: Invalid selector \"h1[\": an attribute without \"]\" at position 3. Correct it "
                              "in the editor.");
    scraper->failure.reset();
    // The log, too, gives Big_Title with the dot. These two lines come from the table rows above,
    // the one without a match and the one with two cards.
    EXPECT_TRUE(log.contains("[Host] Scraping result from https://x.test (.Big_Title): Element not found"));
    EXPECT_TRUE(log.contains("[Host] Scraping cards from https://x.test (ul): 2"));

    useActions({makeAction("s", "Scrape", ActionKind::scraping, {{"url", "https://x.test"}, {"selector", "h1"}})});
    // A page that does not answer in time is treated like one that cannot be reached. The 15 s are
    // only part of the text; no time has to pass for them.
    scraper->failure = "No answer from https://x.test within 15 s";
    EXPECT_EQ(outcomeOf("s"), "error: Could not load the page https://x.test. Check its address and this computer's "
                              "network.");
    // The same tile pressed as from a phone, for the log line that path writes: the plain sentence
    // first, then the network's own text in brackets.
    engine->executeAction(Json{{"actionId", "s"}});
    timers.advance(10s);
    EXPECT_TRUE(log.contains("[Host] Action execution error: Could not load the page https://x.test. Check its "
                             "address and this computer's network. (No answer from https://x.test within 15 s)"));
}

} // namespace
} // namespace bruneld

namespace bruneld::test {
namespace {

// The fixture name is found through the enclosing namespace and is the same alias as above. The
// test therefore joins the same suite with the same class, which googletest requires of tests that
// share a suite name.
TEST_F(ActionEngineTest, AWebAddressThatCannotBeOpenedFailsThePressAndOpensNothing)
{
    const struct
    {
        const char *url;
        std::string outcome;
    } rows[] = {
        {"example.com",
         "error: \"example.com\" has no scheme: write https:// in front of it. Change it in the editor."},
        {"https://", "error: The address is only \"https://\": add the page after it. Change it in the editor."},
        {"https://example.com", "ok: Executed: Web"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        // The address is under url here. The table of ordinary kinds gives it under value, and
        // both are accepted.
        useActions({makeAction("w", "Web", ActionKind::webAccess, {{"url", row.url}})});
        automation.clear();
        EXPECT_EQ(outcomeOf("w"), row.outcome);
        // A good address gives exactly one call. A bad one gives none, so it never reaches the
        // automation.
        EXPECT_EQ(automation.lines().size(), row.outcome.starts_with("ok") ? 1u : 0u);
    }
}

} // namespace
} // namespace bruneld::test
