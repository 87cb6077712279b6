/*
 * Checks how the shared backend code turns named mouse, volume and media operations into
 * primitives such as a chord, a click or a wheel turn. PrimitiveRecorder overrides the primitives
 * and writes each one down as a line of text, pauses included, so a test can compare a whole
 * sequence at once. It can also refuse primitives, to show where a sequence stops. The last test
 * asks which operation names count as using the foreground window.
 */
#include "platform/host/host_automation_backend.h"
#include "platform/host/mouse_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bruneld {
namespace {

using ::testing::ElementsAre;

// Records the primitives the shared table turns operations into.
class PrimitiveRecorder final : public HostAutomationBackend
{
public:
    PrimitiveRecorder()
    {
        // Logs the pause in place of waiting, so the tests see where it falls and lose no time.
        // The callback keeps this pointer, so the recorder must stay where it was built.
        setPause(
            [this](std::chrono::milliseconds duration) { (void)log("pause " + std::to_string(duration.count())); });
    }

    std::vector<std::string> lines;
    // Primitives whose line starts with this text are refused; while it is empty, none are.
    std::string failing;

    AutomationResult sendKeystroke(std::string_view hotkey) override { return log("key " + std::string(hotkey)); }
    AutomationResult sendText(std::string_view text) override { return log("text " + std::string(text)); }
    AutomationResult moveMouse(int dx, int dy) override
    {
        return log("move " + std::to_string(dx) + " " + std::to_string(dy));
    }
    AutomationResult setMouseButton(MouseButton, bool) override { return log("button"); }
    AutomationResult clickMouse(MouseButton button) override
    {
        // Indexed by the enum's value, so the names must keep the order of MouseButton. The tables
        // for volume and media keys below depend on their enums in the same way.
        static const char *names[] = {"left", "right", "middle", "back", "forward"};
        return log(std::string("click ") + names[int(button)]);
    }
    AutomationResult scrollMouse(int vertical, int horizontal) override
    {
        return log("wheel " + std::to_string(vertical) + " " + std::to_string(horizontal));
    }
    AutomationResult focusApplication(std::string_view, std::string_view) override { return log("focus"); }

protected:
    AutomationResult pressVolumeKey(VolumeKey key) override
    {
        static const char *names[] = {"up", "down", "mute"};
        return log(std::string("volume ") + names[int(key)]);
    }
    AutomationResult pressMediaKey(MediaKey key) override
    {
        static const char *names[] = {"playPause", "next", "previous", "stop"};
        return log(std::string("media ") + names[int(key)]);
    }

private:
    AutomationResult log(std::string line)
    {
        // Worked out before the line is moved away. A refused primitive is still listed, so a test
        // can see that it was tried.
        const bool fail = !failing.empty() && line.starts_with(failing);
        lines.push_back(std::move(line));
        return fail ? AutomationResult::failure("refused") : AutomationResult::success();
    }
};

TEST(HostAutomationBackend, MouseOperations)
{
    // Moves are kept between 1 and 500: 0 becomes 1 and 900 becomes 500, with up as negative. A
    // wheel step is 120 units and at most 12 steps count, so 20 gives 1440 and not 2400. An
    // unknown name such as teleport succeeds and does nothing.
    const struct
    {
        const char *operation;
        int amount;
        std::vector<std::string> lines;
    } rows[] = {
        {"moveUpRight", 24, {"move 24 -24"}},
        {"moveUp", 0, {"move 0 -1"}},
        {"moveDownLeft", 900, {"move -500 500"}},
        {"moveLeft", 3, {"move -3 0"}},
        {"scrollUp", 4, {"wheel 480 0"}},
        {"scrollUp", 20, {"wheel 1440 0"}},
        {"scrollDown", 1, {"wheel -120 0"}},
        {"scrollLeft", 1, {"wheel 0 -120"}},
        {"scrollRight", 2, {"wheel 0 240"}},
        {"leftClick", 1, {"click left"}},
        {"tapClick", 1, {"click left"}},
        {"doubleClick", 1, {"click left", "pause 42", "click left"}},
        {"rightClick", 1, {"click right"}},
        {"middleClick", 1, {"click middle"}},
        {"browserBack", 1, {"click back"}},
        {"browserForward", 1, {"click forward"}},
        {"zoomIn", 1, {"key ctrl+="}},
        {"zoomOut", 1, {"key ctrl+-"}},
        {"missionControl", 1, {"key win+tab"}},
        {"appSwitch", 1, {"key alt+tab"}},
        {"lookupPreview", 1, {"key shift+f10"}},
        {"notificationCenter", 1, {"key win+n"}},
        {"showDesktop", 1, {"key win+d"}},
        {"launchpad", 1, {"key win"}},
        {"appExpose", 1, {"key alt+esc"}},
        {"desktopLeft", 1, {"key ctrl+win+left"}},
        {"desktopRight", 1, {"key ctrl+win+right"}},
        {"rotateClockwise", 1, {"key ctrl+]"}},
        {"rotateCounterClockwise", 1, {"key ctrl+["}},
        {"teleport", 1, {}},
    };
    for (const auto &row : rows) {
        // A new backend for each row, so lines and state such as the smart zoom's do not carry
        // over.
        PrimitiveRecorder backend;
        EXPECT_TRUE(backend.sendMouseAction(row.operation, row.amount)) << row.operation;
        EXPECT_EQ(backend.lines, row.lines) << row.operation << " " << row.amount;
    }
}

TEST(HostAutomationBackend, SmartZoomAlternates)
{
    PrimitiveRecorder backend;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(backend.sendMouseAction("smartZoom"));
    EXPECT_THAT(backend.lines, ElementsAre("key ctrl+=", "key ctrl+0", "key ctrl+="));
}

TEST(HostAutomationBackend, FailuresPropagate)
{
    PrimitiveRecorder backend;
    backend.failing = "click";
    const auto result = backend.sendMouseAction("doubleClick");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "refused");
    // The pause is missing too: the double click ends at the first refusal.
    EXPECT_THAT(backend.lines, ElementsAre("click left")); // no second click after a refused first

    PrimitiveRecorder volume;
    volume.failing = "volume";
    EXPECT_FALSE(volume.sendVolumeAction("up", 5));
    // Five presses were asked for; the first refusal ends the run, without its pause.
    EXPECT_THAT(volume.lines, ElementsAre("volume up"));
}

TEST(HostAutomationBackend, VolumeAndMedia)
{
    // Mute is pressed once whatever the count, since a second press would undo it. Up and down are
    // pressed at least once, so 0 and -4 both give one press. An unknown or empty direction sends
    // nothing and still succeeds.
    const struct
    {
        const char *direction;
        int count;
        std::vector<std::string> lines;
    } rows[] = {
        {"mute", 5, {"volume mute", "pause 16"}},
        {"up", 3, {"volume up", "pause 16", "volume up", "pause 16", "volume up", "pause 16"}},
        {"up", 0, {"volume up", "pause 16"}},
        {"down", -4, {"volume down", "pause 16"}},
        {"", 3, {}},
        {"louder", 3, {}},
    };
    for (const auto &row : rows) {
        PrimitiveRecorder backend;
        EXPECT_TRUE(backend.sendVolumeAction(row.direction, row.count));
        EXPECT_EQ(backend.lines, row.lines) << row.direction << " " << row.count;
    }
    PrimitiveRecorder many;
    EXPECT_TRUE(many.sendVolumeAction("down", 50));
    // 50 is cut to 20 presses, and each press brings a pause: 40 lines.
    EXPECT_EQ(many.lines.size(), 40u);

    PrimitiveRecorder media;
    // The last two names are not known operations: they succeed but leave no line.
    for (const char *operation : {"playPause", "next", "previous", "stop", "pause", ""})
        EXPECT_TRUE(media.sendMediaAction(operation));
    EXPECT_THAT(media.lines, ElementsAre("media playPause", "media next", "media previous", "media stop"));
}

TEST(HostAutomationBackend, OperationsThatRaiseTheTargetWindow)
{
    // scrollAnything is not one of the operations in the table above, yet it counts as a scroll
    // here.
    for (const char *operation : {"scrollUp", "scrollDown", "scrollLeft", "scrollRight", "scrollAnything",
                                  "browserBack", "browserForward", "zoomIn", "zoomOut", "smartZoom", "lookupPreview"})
        EXPECT_TRUE(mouseOperationUsesForegroundWindow(operation)) << operation;
    // Moves, clicks and desktop-wide operations answer false, and so does an empty name.
    for (const char *operation : {"moveUp", "leftClick", "doubleClick", "missionControl", "showDesktop", ""})
        EXPECT_FALSE(mouseOperationUsesForegroundWindow(operation)) << operation;
}

} // namespace
} // namespace bruneld
