#include "support/recording_host_automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using ::testing::ElementsAre;

TEST(RecordingHostAutomation, RecordsCallsWithTheirTimes)
{
    ManualClock clock;
    RecordingHostAutomation automation(&clock);
    EXPECT_TRUE(automation.sendKeystroke("ctrl+z"));
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(automation.sendMouseAction("scrollUp", 4));
    EXPECT_TRUE(automation.focusApplication("code", "Report"));
    EXPECT_TRUE(automation.runSystemOperation(SystemOperation::lock));
    EXPECT_TRUE(automation.setMouseButton(MouseButton::left, true));

    EXPECT_THAT(automation.lines(),
                ElementsAre("sendKeystroke(ctrl+z)", "sendMouseAction(scrollUp, 4)", "focusApplication(code, Report)",
                            "runSystemOperation(lock)", "setMouseButton(left, down)"));
    EXPECT_EQ(automation.calls()[1].at - automation.calls()[0].at, std::chrono::milliseconds(50));
}

TEST(RecordingHostAutomation, ScriptedFailures)
{
    RecordingHostAutomation automation;
    automation.failWith("launchApp", "The system cannot find the file specified.");
    const auto launched = automation.launchApp("C:\\missing.exe");
    EXPECT_FALSE(launched);
    EXPECT_EQ(launched.error, "The system cannot find the file specified.");

    automation.setFocusAnswer(false);
    EXPECT_FALSE(automation.focusApplication("code", ""));

    EXPECT_TRUE(automation.setClipboardText("abc"));
    EXPECT_EQ(automation.clipboardText().text, "abc");
    automation.failWith("clipboardText", "busy");
    EXPECT_EQ(automation.clipboardText().text, std::nullopt);
    EXPECT_EQ(automation.calls().size(), 5u);
}

} // namespace
} // namespace bruneld
