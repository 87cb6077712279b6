#include "helper_window.h"
#include "observer_window.h"
#include "platform/x11/x11_host_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using testing::ObservedEvent;
using testing::ObserverWindow;
using Type = ObservedEvent::Type;

// The window manager may still settle other windows after answering; give it a moment to show
// the expected window as the active one.
unsigned long activeWindowSettled(unsigned long expected)
{
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    unsigned long active = testing::activeWindow();
    while (active != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        active = testing::activeWindow();
    }
    return active;
}

#define ASSERT_OK(call)                                                                                                \
    do {                                                                                                               \
        const auto result_ = (call);                                                                                   \
        ASSERT_TRUE(result_) << result_.error;                                                                         \
    } while (false)

constexpr unsigned shiftMask = 1, controlMask = 4;

std::vector<ObservedEvent> ofType(const std::vector<ObservedEvent> &events, Type type)
{
    std::vector<ObservedEvent> matching;
    for (const auto &event : events)
        if (event.type == type)
            matching.push_back(event);
    return matching;
}

struct X11Input : ::testing::Test
{
    static void SetUpTestSuite()
    {
        input = createX11HostInput().release();
        observer = new ObserverWindow("Bruneld observer");
    }
    static void TearDownTestSuite()
    {
        delete observer;
        delete input;
    }

    void SetUp() override
    {
        ASSERT_NE(input, nullptr);
        // The window manager lists the observer only once it manages it.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!input->focusApplication("", "bruneld OBSERVER") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        ASSERT_OK(input->focusApplication("", "bruneld OBSERVER"));
        int x = 0, y = 0;
        observer->centre(x, y);
        testing::warpPointer(x, y);
        std::this_thread::sleep_for(100ms);
        observer->clear();
    }

    static HostInput *input;
    static ObserverWindow *observer;
};

HostInput *X11Input::input = nullptr;
ObserverWindow *X11Input::observer = nullptr;

TEST_F(X11Input, ChordIsPressedAsOne)
{
    ASSERT_TRUE(input->sendKeystroke(" Shift+Z+ctrl "));
    ASSERT_TRUE(observer->waitForEvents(6, 3000));
    const auto events = observer->events();
    ASSERT_EQ(events.size(), 6u);
    const std::vector<std::pair<Type, std::string>> expected = {
        {Type::keyPress, "Control_L"}, {Type::keyPress, "Shift_L"},   {Type::keyPress, "Z"},
        {Type::keyRelease, "Z"},       {Type::keyRelease, "Shift_L"}, {Type::keyRelease, "Control_L"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].first) << i;
        EXPECT_EQ(events[i].keysym, expected[i].second) << i;
    }
    EXPECT_EQ(events[2].modifiers, shiftMask | controlMask); // z arrives with both held
}

TEST_F(X11Input, KeySequenceKeepsItsGaps)
{
    std::size_t seen = 0;
    for (const char *hotkey : {"a", "b", "f5"}) {
        ASSERT_TRUE(input->sendKeystroke(hotkey));
        // The gap starts once the server has stamped the key: a busy server that handles one
        // key late would otherwise squeeze the gap to the next.
        seen += 2;
        ASSERT_TRUE(observer->waitForEvents(seen, 3000)) << hotkey;
        std::this_thread::sleep_for(50ms); // the engine's gap between hotkeys
    }
    const auto presses = ofType(observer->events(), Type::keyPress);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].keysym, "a");
    EXPECT_EQ(presses[1].keysym, "b");
    EXPECT_EQ(presses[2].keysym, "F5");
    EXPECT_GE(presses[1].serverTime - presses[0].serverTime, 45u);
    EXPECT_GE(presses[2].serverTime - presses[1].serverTime, 45u);
}

TEST_F(X11Input, KeysTheLayoutLacksAreRemapped)
{
    ASSERT_TRUE(input->sendKeystroke("ctrl+\xC3\xA9"));
    ASSERT_TRUE(observer->waitForEvents(4, 3000));
    const auto presses = ofType(observer->events(), Type::keyPress);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].text, "\xC3\xA9");
    EXPECT_EQ(presses[1].modifiers & controlMask, controlMask);
}

TEST_F(X11Input, RejectedHotkeysPressNothing)
{
    const auto rejected = input->sendKeystroke("a+nosuchkey");
    EXPECT_FALSE(rejected);
    EXPECT_EQ(rejected.error, "Invalid argument(s): Unsupported hotkey token: nosuchkey");
    EXPECT_FALSE(input->sendKeystroke("ctrl+nosuchkey"));
    EXPECT_TRUE(input->sendKeystroke("  "));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(observer->events().empty());
}

// The shortcut for the GUI thread sends what waits for nothing exactly as the full call would,
// answers a refusal as the full call does, and leaves a chord that needs a remapped key alone.
TEST_F(X11Input, ChordsThatWaitForNothingGoAtOnceTheRestAreLeftUntouched)
{
    const auto plain = input->sendKeystrokeAtOnce(" Shift+Z+ctrl ");
    ASSERT_TRUE(plain.has_value());
    ASSERT_OK(*plain);
    ASSERT_TRUE(observer->waitForEvents(6, 3000));
    std::vector<std::string> keys;
    for (const auto &event : observer->events())
        keys.push_back((event.type == Type::keyPress ? "+" : "-") + event.keysym);
    EXPECT_THAT(keys, ::testing::ElementsAre("+Control_L", "+Shift_L", "+Z", "-Z", "-Shift_L", "-Control_L"));
    EXPECT_EQ(observer->events()[2].modifiers, shiftMask | controlMask);
    observer->clear();

    const auto rejected = input->sendKeystrokeAtOnce("a+nosuchkey");
    ASSERT_TRUE(rejected.has_value());
    EXPECT_EQ(rejected->error, "Invalid argument(s): Unsupported hotkey token: nosuchkey");
    EXPECT_FALSE(input->sendKeystrokeAtOnce("ctrl+\xC3\xA9").has_value()) << "needs a spare keycode";
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(observer->events().empty()) << "nothing sent, not even the ctrl before the remapped key";
}

TEST_F(X11Input, VolumeAndMediaKeys)
{
    ASSERT_TRUE(input->sendVolumeAction("up", 2));
    ASSERT_TRUE(input->sendVolumeAction("mute", 5));
    ASSERT_TRUE(input->sendMediaAction("next"));
    ASSERT_TRUE(input->sendMediaAction("pause")); // no such operation: nothing
    ASSERT_TRUE(observer->waitForEvents(8, 3000));
    std::vector<std::string> presses;
    for (const auto &event : ofType(observer->events(), Type::keyPress))
        presses.push_back(event.keysym);
    EXPECT_THAT(presses, ::testing::ElementsAre("XF86AudioRaiseVolume", "XF86AudioRaiseVolume", "XF86AudioMute",
                                                "XF86AudioNext"));
}

TEST_F(X11Input, TextWithNonAsciiCharacters)
{
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e, \xE6\x97\xA5\xE6\x9C\xAC! A";
    ASSERT_TRUE(input->sendText(text));
    std::string typed;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (typed != text && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        typed.clear();
        for (const auto &event : ofType(observer->events(), Type::keyPress))
            typed += event.text;
    }
    EXPECT_EQ(typed, text);
}

TEST_F(X11Input, RelativeMovesClicksAndWheelNotches)
{
    int x0 = 0, y0 = 0;
    testing::pointerPosition(x0, y0);
    ASSERT_TRUE(input->moveMouse(30, -20));
    ASSERT_TRUE(input->sendMouseAction("moveDownLeft", 5));
    int x1 = 0, y1 = 0;
    testing::pointerPosition(x1, y1);
    EXPECT_EQ(x1 - x0, 25);
    EXPECT_EQ(y1 - y0, -15);

    // No move after this point: under openbox a move right after an injected click can turn
    // the release into a drag.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(input->clickMouse(MouseButton::left));
    ASSERT_TRUE(input->sendMouseAction("rightClick"));
    // The window manager grabs the pointer for a click on a window it manages, and what arrives
    // before it lets go goes to it: scroll once both clicks have reached the window.
    ASSERT_TRUE(observer->waitForEvents(4, 3000));
    ASSERT_TRUE(input->scrollMouse(3 * 120, 0)); // three notches up
    ASSERT_TRUE(input->scrollMouse(60, 0));      // half a notch: held back
    ASSERT_TRUE(input->scrollMouse(60, 0));      // now a whole one
    ASSERT_TRUE(input->scrollMouse(0, -120));    // one to the left
    ASSERT_TRUE(input->sendMouseAction("scrollDown", 2));
    const bool arrived = observer->waitForEvents(18, 3000);
    std::string seen;
    for (const auto &event : observer->events())
        seen += (event.type == Type::buttonPress     ? " p"
                 : event.type == Type::buttonRelease ? " r"
                                                     : " k")
                + std::to_string(event.button) + "@" + std::to_string(event.serverTime);
    ASSERT_TRUE(arrived) << seen;
    std::vector<int> pressed;
    for (const auto &event : ofType(observer->events(), Type::buttonPress))
        pressed.push_back(event.button);
    EXPECT_THAT(pressed, ::testing::ElementsAre(1, 3, 4, 4, 4, 4, 6, 5, 5));
    EXPECT_EQ(ofType(observer->events(), Type::buttonRelease).size(), 9u);
}

TEST_F(X11Input, OneHugeScrollClicksTheWheelABoundedNumberOfTimes)
{
    ASSERT_TRUE(input->scrollMouse(60, 0)); // a carried half notch must not overflow the sum
    ASSERT_TRUE(input->scrollMouse(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
    ASSERT_TRUE(observer->waitForEvents(2 * 2 * 400, 20000));
    std::this_thread::sleep_for(200ms);
    const auto presses = ofType(observer->events(), Type::buttonPress);
    EXPECT_EQ(std::count_if(presses.begin(), presses.end(), [](const auto &event) { return event.button == 4; }), 400);
    EXPECT_EQ(std::count_if(presses.begin(), presses.end(), [](const auto &event) { return event.button == 6; }), 400);
}

// Two copies of a small window program under different names and titles.
class FocusWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("bruneld-x11-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        alpha = testing::startHelperWindow(folder, "bruneld-alpha", "Alpha notes");
        beta = testing::startHelperWindow(folder, "bruneld-beta", "Beta report");
        ASSERT_NE(alpha.window, 0u);
        ASSERT_NE(beta.window, 0u);
        input = createX11HostInput();
        ASSERT_NE(input, nullptr);
        waitUntilManaged();
    }

    void TearDown() override
    {
        testing::stopHelperWindow(alpha);
        testing::stopHelperWindow(beta);
        std::filesystem::remove_all(folder);
    }

    // Openbox lists a window once it manages it; wait for both before searching.
    void waitUntilManaged()
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (input->focusApplication("bruneld-alpha", "") && input->focusApplication("bruneld-beta", ""))
                return;
            std::this_thread::sleep_for(50ms);
        }
    }

    std::filesystem::path folder;
    testing::HelperWindow alpha;
    testing::HelperWindow beta;
    std::unique_ptr<HostInput> input;
};

TEST_F(FocusWindows, ByProcessNameAndByTitle)
{
    ASSERT_OK(input->focusApplication("bruneld-alpha", ""));
    EXPECT_EQ(activeWindowSettled(alpha.window), alpha.window);

    ASSERT_OK(input->focusApplication("", "  beta REPORT "));
    EXPECT_EQ(activeWindowSettled(beta.window), beta.window);

    // Windows-style names normalise to the same process.
    ASSERT_OK(input->focusApplication("C:\\Apps\\Bruneld-Alpha.EXE", "notes"));
    EXPECT_EQ(activeWindowSettled(alpha.window), alpha.window);
}

// A target found in front is not looked up again while nothing about it changes; another window
// made active, or a new title, is noticed.
TEST_F(FocusWindows, TheTargetInFrontIsCheckedAgainOnceSomethingChanged)
{
    ASSERT_OK(input->focusApplication("", "alpha"));
    ASSERT_EQ(activeWindowSettled(alpha.window), alpha.window);
    ASSERT_OK(input->focusApplication("", "alpha"));

    testing::requestActiveWindow(beta.window);
    ASSERT_EQ(activeWindowSettled(beta.window), beta.window);
    ASSERT_OK(input->focusApplication("", "alpha"));
    EXPECT_EQ(activeWindowSettled(alpha.window), alpha.window) << "alpha brought back";

    testing::setWindowTitle(alpha.window, "Renamed");
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(input->focusApplication("", "alpha")) << "the old title no longer matches";
    ASSERT_OK(input->focusApplication("", "renamed"));
}

// What the GUI thread may trust without asking: only the target found last time, only until the
// window manager reports another active window.
TEST_F(FocusWindows, TargetKnownInFrontOnlyUntilTheWindowManagerSaysOtherwise)
{
    ASSERT_OK(input->focusApplication("", "beta"));
    EXPECT_FALSE(input->isTargetInFront("", "alpha")) << "never found";
    ASSERT_OK(input->focusApplication("", "alpha"));
    ASSERT_EQ(activeWindowSettled(alpha.window), alpha.window);
    ASSERT_OK(input->focusApplication("", "alpha")); // after the window manager's late notices
    EXPECT_TRUE(input->isTargetInFront("", "alpha"));
    EXPECT_FALSE(input->isTargetInFront("bruneld-alpha", "alpha")) << "other criteria are looked up";

    testing::requestActiveWindow(beta.window);
    ASSERT_EQ(activeWindowSettled(beta.window), beta.window);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    bool trusted = true;
    while (trusted && std::chrono::steady_clock::now() < deadline) {
        trusted = input->isTargetInFront("", "alpha");
        if (trusted)
            std::this_thread::sleep_for(20ms); // the notice is on its way
    }
    EXPECT_FALSE(trusted);
    ASSERT_OK(input->focusApplication("", "alpha"));
    EXPECT_EQ(activeWindowSettled(alpha.window), alpha.window);
}

TEST_F(FocusWindows, NothingMatchingAnswersFalse)
{
    ASSERT_OK(input->focusApplication("bruneld-beta", ""));
    const auto wrongTitle = input->focusApplication("bruneld-alpha", "report");
    EXPECT_FALSE(wrongTitle);
    EXPECT_THAT(wrongTitle.error, ::testing::HasSubstr("No window found"));
    EXPECT_FALSE(input->focusApplication("bruneld-gamma", ""));
    EXPECT_FALSE(input->focusApplication("", "no such title"));
    EXPECT_FALSE(input->focusApplication(" ", " "));
    EXPECT_EQ(activeWindowSettled(beta.window), beta.window);
}

TEST_F(FocusWindows, MinimisedWindowIsRestored)
{
    ASSERT_OK(input->focusApplication("bruneld-alpha", ""));
    ASSERT_TRUE(input->sendKeystroke("ctrl+win+d")); // harmless if unbound
    ASSERT_OK(input->focusApplication("bruneld-beta", ""));
    EXPECT_EQ(activeWindowSettled(beta.window), beta.window);
    ASSERT_OK(input->focusApplication("", "alpha"));
    EXPECT_EQ(activeWindowSettled(alpha.window), alpha.window);
}

TEST_F(FocusWindows, WindowTheManagerWillNotFocusFailsAfterTheLimit)
{
    auto stubborn = testing::startHelperWindow(folder, "bruneld-stubborn", "Stubborn", {"--no-input"});
    ASSERT_NE(stubborn.window, 0u);
    ASSERT_OK(input->focusApplication("bruneld-beta", ""));
    // Until openbox lists the window the search finds nothing; after that it asks and waits.
    AutomationResult result;
    std::chrono::steady_clock::duration elapsed{};
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        result = input->focusApplication("bruneld-stubborn", "");
        elapsed = std::chrono::steady_clock::now() - started;
        if (result || result.error.find("did not come to the foreground") != std::string::npos)
            break;
        std::this_thread::sleep_for(100ms);
    }
    testing::stopHelperWindow(stubborn);
    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, ::testing::HasSubstr("did not come to the foreground"));
    EXPECT_GE(elapsed, 950ms); // the whole limit
    EXPECT_LT(elapsed, 6s);    // and no hang
    EXPECT_EQ(activeWindowSettled(beta.window), beta.window);
}

} // namespace
} // namespace bruneld
