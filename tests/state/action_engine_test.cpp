/*
 * Drives ActionEngine against a fake host, a recorder that turns each platform call into a text
 * line, and a clock that moves only when a test advances it. Actions enter either as a phone
 * message through executeAction, with the reply read from the host's sent messages, or by id
 * through run and outcomeOf, which give the outcome as text. Two tables call the engine's trackpad
 * and task-building methods directly. Table rows share one engine and one recorder, so what
 * earlier rows recorded is cleared before a row that checks it.
 */
#include "state/action_engine.h"

#include "fake_action_engine_host.h"
#include "platform/recording_host_automation.h"
#include "shared/timer_source.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using test::makeAction;
using test::makeProfile;
using test::Started;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FakeScraper final : public ActionScraper
{
public:
    std::optional<std::string> text;
    std::vector<ScrapedMediaCard> cards;
    std::optional<std::string> failure;
    std::vector<std::string> requests;

    QCoro::Task<std::optional<std::string>> fetchText(std::string url, std::string selector) override
    {
        // The request is noted before the failure check, so a failing fetch still leaves its
        // trace. The exception is thrown inside a coroutine and therefore reaches whoever awaits
        // the task, not the plain call.
        requests.push_back("text " + url + " " + selector);
        if (failure)
            throw std::runtime_error(*failure);
        co_return text;
    }
    QCoro::Task<std::vector<ScrapedMediaCard>> fetchCards(std::string url, std::string selector,
                                                          std::string itemSelector) override
    {
        requests.push_back("cards " + url + " " + selector + " " + itemSelector);
        if (failure)
            throw std::runtime_error(*failure);
        co_return cards;
    }
};

class ActionEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto ownedScraper = std::make_unique<FakeScraper>();
        // The engine takes ownership of the scraper. This raw pointer is how a test sets answers
        // and reads requests, and it is valid only while the engine keeps the object.
        scraper = ownedScraper.get();
        engine = std::make_unique<ActionEngine>(host, automation, timers, std::move(ownedScraper));
    }

    // Replaces the whole profile list with one active profile, p1. Changes to that profile, such
    // as its target process name, must come after this call or they are lost.
    void useActions(std::vector<ActionDefinition> actions)
    {
        host.hostProfiles = {makeProfile("p1", "Main", std::move(actions))};
        host.activeProfileId = "p1";
    }

    // Starts the action without moving the clock, so the caller can look at it halfway through. An
    // action with pauses stays unfinished until timers.advance is called.
    Started<std::string> run(const std::string &actionId, Json runtime = Json::object(), DeviceId device = {})
    {
        return Started<std::string>(engine->executeActionById(actionId, std::nullopt, device, std::move(runtime)));
    }

    // Runs the action with time moving far enough for every pause, and gives its outcome.
    std::string outcomeOf(const std::string &actionId, Json runtime = Json::object(), DeviceId device = {})
    {
        auto started = run(actionId, std::move(runtime), device);
        // The clock must move before the outcome is read, since an action waiting on a timer would
        // not have ended yet. Ten seconds is far beyond the longest pause sequence used here, 32
        // times 50 ms.
        timers.advance(10s);
        return started.outcome();
    }

    // The order of these members matters. The recorder takes the address of the timers' clock, so
    // timers comes first, and the engine is declared after the host, recorder and timers it is
    // built from, so it is destroyed before them.
    ManualTimerSource timers;
    RecordingHostAutomation automation{&timers.clock()};
    test::FakeActionEngineHost host;
    FakeScraper *scraper = nullptr;
    std::unique_ptr<ActionEngine> engine;
    test::LogCapture log;
};

// --- executeAction from the phone -------------------------------------------------------------

TEST_F(ActionEngineTest, ExecuteActionAnswersWithActionResult)
{
    auto disabled = makeAction("off", "Off", ActionKind::keystroke, {{"value", "a"}});
    disabled.isEnabled = false;
    host.hostProfiles = {makeProfile("prof-004", "Photo", {makeAction("act-ps-001", "Undo", ActionKind::keystroke,
                                                                     {{"value", "ctrl+z"}}),
                                                          disabled})};
    host.activeProfileId = "prof-004";
    host.currentDevice = "mob-1";

    struct Row
    {
        const char *name;
        Json body;
        std::optional<Json> reply; // nullopt: no reply at all
        std::vector<std::string> effects;
    };
    // A body without a textual actionId gets no reply, while the other failures answer with
    // success false and the id they were sent. A named profile is binding: prof-999 fails although
    // the active profile holds act-ps-001. A profileId of three spaces counts as not given, so the
    // active profile is used.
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
         Json{{"actionId", "act-ps-001"}, {"success", false}, {"message", "Error: Exception: Unknown profile"}},
         {}},
        {"disabled action",
         Json{{"actionId", "off"}},
         Json{{"actionId", "off"}, {"success", false}, {"message", "Error: Exception: Action is disabled: Off"}},
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.sent.clear();
        automation.clear();
        // The clock is not advanced here, so these keystroke actions and failures must have
        // replied by the time the call returns.
        engine->executeAction(row.body);
        const auto replies = host.sentOf(DataMessageType::actionResult);
        // ElementsAre with a single value also fails on a second reply, so this checks that
        // exactly one result was sent.
        if (row.reply)
            EXPECT_THAT(replies, ElementsAre(*row.reply));
        else
            EXPECT_THAT(replies, IsEmpty());
        EXPECT_EQ(automation.lines(), row.effects);
    }
    // The log gathers lines from all rows, which is why it is checked after the loop and not per
    // row.
    EXPECT_TRUE(log.contains("[Host] Executing action: Undo (keystroke)"));
    EXPECT_TRUE(log.contains("[Host] Action execution error: Exception: Unknown profile"));
}

TEST_F(ActionEngineTest, ExecuteActionReportsPlatformFailuresWithTheirOwnText)
{
    useActions({makeAction("a", "Bad key", ActionKind::keystroke, {{"value", "ctrl+nokey"}})});
    // The platform's text follows "Error: " unchanged. It has no "Exception: " in front, unlike
    // the engine's own failures such as an unknown profile.
    automation.failWith("sendKeystroke", "Invalid argument(s): Unsupported hotkey token: nokey");
    engine->executeAction(Json{{"actionId", "a"}});
    EXPECT_THAT(host.sentOf(DataMessageType::actionResult),
                ElementsAre(Json{{"actionId", "a"},
                                 {"success", false},
                                 {"message", "Error: Invalid argument(s): Unsupported hotkey token: nokey"}}));
}

TEST_F(ActionEngineTest, ResultIsDroppedWhenThePhoneHasGone)
{
    useActions({makeAction("m", "Macro", ActionKind::macro, {{"tasks", Json::array({{{"kind", "keystroke"}, {"keys", "a"}}})}})});
    engine->executeAction(Json{{"actionId", "m"}});
    // The channel closes after the macro has started but before time moves. The test depends on
    // the macro not having replied yet, since a reply sent earlier would still be in host.sent.
    host.channelOpen = false;
    timers.advance(1s);
    EXPECT_THAT(host.sent, IsEmpty());
    // Losing the phone drops only the reply; the macro's keystroke is still sent.
    EXPECT_EQ(automation.lines(), std::vector<std::string>{"sendKeystroke(a)"});
}

// --- one task per action ----------------------------------------------------------------------

TEST_F(ActionEngineTest, OrdinaryKindsProduceTheirEffects)
{
    struct Row
    {
        const char *name;
        ActionKind kind;
        Json payload;
        // An empty list means the action succeeds without touching the platform, as with a blank
        // keystroke or an unknown system operation.
        std::vector<std::string> effects;
    };
    // The rows fix which key wins: value before keys, sequence before value, command before value.
    // The sequence "a, ,b," splits into a, blank, b, blank, and the blanks are skipped. Numbers
    // are clamped and may arrive as text: a mouse amount of 0 becomes 1 and "900" becomes 500,
    // while a volume repeat of 50 becomes 20 and "abc" falls back to 1. Audio in stop mode closes
    // the process and ignores the path.
    const std::vector<Row> rows = {
        {"keystroke value", ActionKind::keystroke, {{"value", "ctrl+z"}, {"keys", "ctrl+y"}}, {"sendKeystroke(ctrl+z)"}},
        {"keystroke keys", ActionKind::keystroke, {{"keys", "ctrl+y"}}, {"sendKeystroke(ctrl+y)"}},
        {"keystroke sequence", ActionKind::keystroke, {{"value", "x"}, {"sequence", "a, ,b,"}},
         {"sendKeystroke(a)", "sendKeystroke(b)"}},
        {"keystroke blank", ActionKind::keystroke, Json::object(), {}},
        {"shell command", ActionKind::shell, {{"command", "echo hi"}, {"value", "other"}}, {"runShell(echo hi)"}},
        {"shell value", ActionKind::shell, {{"value", 42}}, {"runShell(42)"}},
        {"shell empty", ActionKind::shell, Json::object(), {}},
        {"appLaunch", ActionKind::appLaunch, {{"path", "C:\\a.exe"}}, {"launchApp(C:\\a.exe)"}},
        {"webAccess", ActionKind::webAccess, {{"value", "https://x.test/'a"}}, {"openUrl(https://x.test/'a)"}},
        {"text", ActionKind::text, {{"text", "hello"}}, {"sendText(hello)"}},
        {"media default", ActionKind::media, Json::object(), {"sendMediaAction(playPause)"}},
        {"media next", ActionKind::media, {{"operation", "next"}}, {"sendMediaAction(next)"}},
        {"mouse default", ActionKind::mouse, Json::object(), {"sendMouseAction(leftClick, 1)"}},
        {"mouse amount 0", ActionKind::mouse, {{"operation", "moveUp"}, {"amount", 0}}, {"sendMouseAction(moveUp, 1)"}},
        {"mouse amount 900", ActionKind::mouse, {{"operation", "moveUp"}, {"amount", "900"}},
         {"sendMouseAction(moveUp, 500)"}},
        {"volume up", ActionKind::volume, {{"value", "up"}}, {"sendVolumeAction(up, 1)"}},
        {"volume repeat 50", ActionKind::volume, {{"value", "up"}, {"repeat", 50}}, {"sendVolumeAction(up, 20)"}},
        {"volume repeat abc", ActionKind::volume, {{"value", "down"}, {"repeat", "abc"}}, {"sendVolumeAction(down, 1)"}},
        {"volume without value", ActionKind::volume, Json::object(), {}},
        {"volumeKnob", ActionKind::volumeKnob, {{"value", "mute"}}, {"sendVolumeAction(mute, 1)"}},
        {"system default lock", ActionKind::system, Json::object(), {"runSystemOperation(lock)"}},
        {"system sleep", ActionKind::system, {{"operation", "sleep"}}, {"runSystemOperation(sleep)"}},
        {"system shutdown", ActionKind::system, {{"operation", "shutdown"}}, {"runSystemOperation(shutdown)"}},
        {"system closeApp", ActionKind::system, {{"operation", "closeApp"}, {"processName", "O'Brien.exe"}},
         {"closeApp(O'Brien.exe)"}},
        {"system closeApp blank", ActionKind::system, {{"operation", "closeApp"}, {"processName", "  "}}, {}},
        {"system openPath", ActionKind::system, {{"operation", "openPath"}, {"path", "C:\\x"}}, {"openPath(C:\\x)"}},
        {"system unknown", ActionKind::system, {{"operation", "reboot"}}, {}},
        {"audio stop", ActionKind::audio, {{"mode", "stop"}, {"processName", "vlc"}, {"path", "a.mp3"}},
         {"closeApp(vlc)"}},
        {"audio play", ActionKind::audio, {{"path", "a.mp3"}}, {"openPath(a.mp3)"}},
        {"audio soundboard without path", ActionKind::audio, {{"mode", "soundboard"}}, {}},
        {"taskSwitch", ActionKind::taskSwitch, Json::object(), {"sendKeystroke(alt+tab)"}},
        {"sensorAction", ActionKind::sensorAction, {{"value", "shake"}}, {}},
        {"pageIndicator", ActionKind::pageIndicator, Json::object(), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        useActions({makeAction("a", "Label", row.kind, row.payload)});
        automation.clear();
        // The outcome is the same for all rows, including those that do nothing, so only the
        // recorded lines tell the cases apart.
        EXPECT_EQ(outcomeOf("a"), "ok: Executed: Label");
        EXPECT_EQ(automation.lines(), row.effects);
    }
    // A sensor action makes no platform call; this log line is its visible effect.
    EXPECT_TRUE(log.contains("[Host] Sensor/HandSign received: shake"));
}

TEST_F(ActionEngineTest, ProfileKindsSwitchTheHostOrTheDevice)
{
    struct Row
    {
        const char *name;
        ActionKind kind;
        Json payload;
        // An empty device makes the action change the host's own profile; a device id makes it
        // change the profile of that device only.
        DeviceId device;
        std::string call;
    };
    // The page kinds pass a step of -1 or 1 and name the target, "host" when there is no device.
    // The other kinds carry the id of the wanted profile in value.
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
        EXPECT_THAT(host.calls, ElementsAre(row.call));
    }
}

TEST_F(ActionEngineTest, InputWithAMissingTargetWindowFails)
{
    useActions({makeAction("k", "Undo", ActionKind::keystroke, {{"value", "ctrl+z"}}),
                makeAction("t", "Type", ActionKind::text, {{"text", "hi"}}),
                makeAction("s", "Scroll", ActionKind::mouse, {{"operation", "scrollUp"}}),
                makeAction("c", "Click", ActionKind::mouse, Json::object()),
                makeAction("v", "Louder", ActionKind::volume, {{"value", "up"}})});
    host.hostProfiles[0].name = "Photoshop";
    // The two names serve different ends: the process name is what gets focused, and the profile
    // name is what appears in the error text.
    host.hostProfiles[0].targetProcessName = "Photoshop.exe";
    automation.setFocusAnswer(false);

    // Scrolling needs the target window but clicking does not, although both are mouse actions.
    // The choice depends on the operation, not on the kind alone.
    for (const char *id : {"k", "t", "s"}) {
        SCOPED_TRACE(id);
        automation.clear();
        EXPECT_EQ(outcomeOf(id), "error: Exception: Target app not found: Photoshop");
        // The focus attempt being the only line shows that no input is sent once focusing has
        // failed, so keys cannot land in another window.
        EXPECT_EQ(automation.lines(), std::vector<std::string>{"focusApplication(Photoshop.exe, )"});
    }
    // Clicks and volume keys act wherever the pointer or the system is: no focus needed.
    automation.clear();
    EXPECT_EQ(outcomeOf("c"), "ok: Executed: Click");
    EXPECT_EQ(outcomeOf("v"), "ok: Executed: Louder");
    EXPECT_THAT(automation.lines(), ElementsAre("sendMouseAction(leftClick, 1)", "sendVolumeAction(up, 1)"));

    automation.setFocusAnswer(true);
    automation.clear();
    EXPECT_EQ(outcomeOf("k"), "ok: Executed: Undo");
    // The order is part of the check: focus has to come before the keystroke.
    EXPECT_THAT(automation.lines(), ElementsAre("focusApplication(Photoshop.exe, )", "sendKeystroke(ctrl+z)"));
}

TEST_F(ActionEngineTest, KeySequencePressesAtMost32HotkeysWith50msGaps)
{
    std::string sequence;
    // Builds f0 to f39, eight more than the limit, with a comma before each one but the first.
    for (int i = 0; i < 40; ++i)
        sequence += (i ? "," : "") + std::string("f") + std::to_string(i);
    useActions({makeAction("a", "Seq", ActionKind::keystroke, {{"sequence", sequence}}),
                makeAction("blank", "Blank", ActionKind::keystroke, {{"sequence", " , ,,"}})});
    const TimePoint start = timers.now();
    auto started = run("a");
    // The first key goes out at once and each of the 32 keys is followed by 50 ms, which makes
    // 1600 ms in all. At 1599 ms the last key, sent at 1550 ms, is still in its pause.
    timers.advance(32 * 50ms - 1ms);
    EXPECT_FALSE(started.done()) << "the pause after the last hotkey belongs to the action";
    timers.advance(1ms);
    EXPECT_EQ(started.outcome(), "ok: Executed: Seq");

    const auto &calls = automation.calls();
    // Only f0 to f31 are pressed and the last eight are dropped. A wrong count stops the test
    // before the loop compares names and times.
    ASSERT_EQ(calls.size(), 32u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].line(), "sendKeystroke(f" + std::to_string(i) + ")");
        EXPECT_EQ(calls[i].at - start, std::chrono::milliseconds(50 * i));
    }
    automation.clear();
    // A sequence with nothing but blanks and commas holds no hotkey, and the action has no value
    // to fall back on, so it succeeds without sending anything.
    EXPECT_EQ(outcomeOf("blank"), "ok: Executed: Blank");
    EXPECT_THAT(automation.lines(), IsEmpty());
}

// --- runtime values ---------------------------------------------------------------------------

TEST_F(ActionEngineTest, OnlyTheKindsOwnRuntimeKeysReachTheTask)
{
    struct Row
    {
        const char *name;
        ActionDefinition action;
        // These are the values that come with a single trigger of the action, as opposed to the
        // payload stored in it.
        Json runtime;
        Json task;
    };
    // A task is built from the kind's defaults, the stored payload and those runtime keys the kind
    // accepts. Volume takes volumeAction and repeat, and keeps its stored value next to them;
    // keyLogic takes trigger. For the keystroke, the runtime kind, command and value are all
    // dropped, so ctrl+z stays and is copied to keys. The kind always comes from the action
    // itself: a stored "kind" of shell leaves a mouse action a mouse action. Shell likewise drops
    // the unrelated columnSpan.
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
        // The whole task is compared, so a key that slipped through fails the row just as a
        // missing one does.
        EXPECT_EQ(ActionEngine::taskFromAction(row.action, row.runtime).dump(), row.task.dump());
    }

    useActions({makeAction("v", "Vol", ActionKind::volume, {{"value", "up"}})});
    // The same volume case run to its end: the task holds both value "up" and volumeAction "down",
    // and the runtime one decides, giving down three times.
    EXPECT_EQ(outcomeOf("v", {{"volumeAction", "down"}, {"repeat", 3}}), "ok: Executed: Vol");
    EXPECT_THAT(automation.lines(), ElementsAre("sendVolumeAction(down, 3)"));
}

TEST_F(ActionEngineTest, KeyLogicRunsTheTriggersActionOrTheTrackpadGesture)
{
    const Json trackpad{{"useCase", "magicTrackpad"}, {"controlSurface", "trackpad"}, {"scrollDownActionId", "k"}};
    // Both keyLogic actions point to others by id. Only "logic" has a tap and an up action, and
    // only scrollDown is mapped on the trackpad, which leaves its other triggers to the built-in
    // gestures.
    useActions({makeAction("logic", "Stick", ActionKind::keyLogic, {{"tapActionId", "k"}, {"upActionId", "t"}}),
                makeAction("pad", "Pad", ActionKind::keyLogic, trackpad),
                makeAction("k", "Key", ActionKind::keystroke, {{"value", "enter"}}),
                makeAction("t", "Type", ActionKind::text, {{"text", "up!"}})});
    // With a target process set, the recorded lines also show which routes raise the window first.
    host.hostProfiles[0].targetProcessName = "code";

    struct Row
    {
        const char *name;
        std::string id;
        Json runtime;
        std::vector<std::string> effects;
    };
    // A missing or blank trigger is treated as tap. On the trackpad a mapped action replaces the
    // gesture, so scrollDown sends enter, while scrollUp has no mapping and scrolls by 4. A plain
    // keyLogic action has no gestures to fall back on, so "left" does nothing, not even focusing.
    // The trackpad tap clicks without raising the window, which would otherwise be brought in
    // front of what is under the pointer.
    const std::vector<Row> rows = {
        {"no trigger is tap", "logic", Json::object(), {"focusApplication(code, )", "sendKeystroke(enter)"}},
        {"blank trigger is tap", "logic", {{"trigger", "  "}}, {"focusApplication(code, )", "sendKeystroke(enter)"}},
        {"up", "logic", {{"trigger", "up"}}, {"focusApplication(code, )", "sendText(up!)"}},
        {"trigger without action", "logic", {{"trigger", "left"}}, {}},
        {"trackpad scrollUp raises then scrolls", "pad", {{"trigger", "scrollUp"}},
         {"focusApplication(code, )", "sendMouseAction(scrollUp, 4)"}},
        {"trackpad trigger with action", "pad", {{"trigger", "scrollDown"}},
         {"focusApplication(code, )", "sendKeystroke(enter)"}},
        {"trackpad tap clicks in place", "pad", Json::object(), {"sendMouseAction(leftClick, 1)"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        automation.clear();
        // The first 12 characters are exactly "ok: Executed"; the label after them is not checked
        // here.
        EXPECT_EQ(outcomeOf(row.id, row.runtime).substr(0, 12), "ok: Executed");
        EXPECT_EQ(automation.lines(), row.effects);
    }
}

TEST_F(ActionEngineTest, TrackpadTriggerTable)
{
    // Several triggers share one operation: forcePress and threeFingerTap both give lookupPreview,
    // and the fullScreen pair acts like the desktop pair. Pinching in zooms out. Scrolls carry an
    // amount of 4 and all others 1. An empty second text stands for no call at all.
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
        // Calls the gesture directly, with no profile set and no time passing. The result is ok
        // even for the unknown "wiggle", so a trigger without a gesture is ignored, not reported
        // as an error.
        EXPECT_TRUE(engine->performMagicTrackpadTrigger(trigger).ok);
        // An empty text has to become an empty list, because a list holding one empty line would
        // not match a recorder without calls.
        EXPECT_EQ(automation.lines(), line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
    }
    // This answer matches the focusing seen in the keyLogic test: scrollUp raises the target
    // window before acting, whereas tap does not.
    for (const char *trigger : {"scrollUp", "scrollDown", "back", "forward", "pinchIn", "pinchOut", "smartZoom",
                                "forcePress", "threeFingerTap"})
        EXPECT_TRUE(ActionEngine::magicTrackpadTriggerUsesForegroundWindow(trigger)) << trigger;
    // An empty trigger also gives false here, even though keyLogic reads a blank trigger as tap.
    for (const char *trigger : {"tap", "secondaryClick", "missionControl", "desktopLeft", ""})
        EXPECT_FALSE(ActionEngine::magicTrackpadTriggerUsesForegroundWindow(trigger)) << trigger;
}

} // namespace
} // namespace bruneld
