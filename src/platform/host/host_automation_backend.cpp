/*
 * Turns named mouse, volume and media operations into the primitives a derived backend supplies. A
 * mouse name is looked up among the moves, then among the shortcuts, which go out through
 * sendKeystroke, and last in a chain of comparisons for clicks, wheel and browser buttons. A name
 * that matches nowhere succeeds with nothing sent.
 */
#include "platform/host/host_automation_backend.h"

#include "platform/host/mouse_operations.h"

#include <algorithm>
#include <thread>

namespace bruneld {
namespace {

constexpr int wheelDelta = 120;

struct Move
{
    std::string_view operation;
    int dx;
    int dy;
};

// Unit steps, scaled by the distance when used. As y grows downwards, up is -1: "moveUpLeft" with
// amount 30 becomes moveMouse(-30, -30), the full distance on both axes.
constexpr Move moves[] = {
    {"moveUp", 0, -1},      {"moveDown", 0, 1},      {"moveLeft", -1, 0},     {"moveRight", 1, 0},
    {"moveUpRight", 1, -1}, {"moveDownRight", 1, 1}, {"moveDownLeft", -1, 1}, {"moveUpLeft", -1, -1},
};

struct Shortcut
{
    std::string_view operation;
    std::string_view hotkey;
};

constexpr Shortcut shortcuts[] = {
    {"zoomIn", "ctrl+="},
    {"zoomOut", "ctrl+-"},
    {"missionControl", "win+tab"},
    {"appSwitch", "alt+tab"},
    {"lookupPreview", "shift+f10"},
    {"notificationCenter", "win+n"},
    {"showDesktop", "win+d"},
    {"launchpad", "win"},
    {"appExpose", "alt+esc"},
    {"desktopLeft", "ctrl+win+left"},
    {"desktopRight", "ctrl+win+right"},
    {"rotateClockwise", "ctrl+]"},
    {"rotateCounterClockwise", "ctrl+["},
};

} // namespace

bool mouseOperationUsesForegroundWindow(std::string_view operation)
{
    // The prefix covers all four wheel directions. Moves, plain clicks and desktop shortcuts such
    // as "appSwitch" answer false.
    return operation.starts_with("scroll") || operation == "browserBack" || operation == "browserForward"
           || operation == "zoomIn" || operation == "zoomOut" || operation == "smartZoom"
           || operation == "lookupPreview";
}

void HostAutomationBackend::pause(std::chrono::milliseconds duration) const
{
    // Calling an empty std::function would throw, so the real sleep is the fallback.
    if (m_pause)
        m_pause(duration);
    else
        std::this_thread::sleep_for(duration);
}

AutomationResult HostAutomationBackend::sendMouseAction(std::string_view operation, int amount)
{
    const int distance = std::clamp(amount, 1, 500);
    // Moves use the distance and wheel turns the notches: amount 50 gives 50 and 12. Zero or a
    // negative amount gives 1 for both, so the direction comes from the name alone.
    const int notches = std::clamp(distance, 1, 12);

    for (const auto &move : moves)
        if (move.operation == operation)
            return moveMouse(move.dx * distance, move.dy * distance);
    for (const auto &shortcut : shortcuts)
        if (shortcut.operation == operation)
            return sendKeystroke(shortcut.hotkey);

    if (operation == "leftClick" || operation == "tapClick")
        return clickMouse(MouseButton::left);
    if (operation == "doubleClick") {
        // A failed first click ends the operation at once, without the pause or the second click.
        if (auto first = clickMouse(MouseButton::left); !first)
            return first;
        pause(std::chrono::milliseconds(42));
        return clickMouse(MouseButton::left);
    }
    if (operation == "rightClick")
        return clickMouse(MouseButton::right);
    if (operation == "middleClick")
        return clickMouse(MouseButton::middle);
    if (operation == "scrollUp")
        return scrollMouse(notches * wheelDelta, 0);
    // Down and left are negative: amount 3 sends -360 vertical units.
    if (operation == "scrollDown")
        return scrollMouse(-notches * wheelDelta, 0);
    if (operation == "scrollLeft")
        return scrollMouse(0, -notches * wheelDelta);
    if (operation == "scrollRight")
        return scrollMouse(0, notches * wheelDelta);
    if (operation == "browserBack")
        return clickMouse(MouseButton::back);
    if (operation == "browserForward")
        return clickMouse(MouseButton::forward);
    if (operation == "smartZoom") {
        // Calls alternate, the first sending "ctrl+=" and the next "ctrl+0". The flip happens
        // before the send and stays even if the send fails.
        m_smartZoomOn = !m_smartZoomOn;
        return sendKeystroke(m_smartZoomOn ? "ctrl+=" : "ctrl+0");
    }
    return AutomationResult::success();
}

AutomationResult HostAutomationBackend::sendVolumeAction(std::string_view direction, int count)
{
    VolumeKey key;
    if (direction == "up")
        key = VolumeKey::up;
    else if (direction == "down")
        key = VolumeKey::down;
    else if (direction == "mute")
        key = VolumeKey::mute;
    else
        return AutomationResult::success();

    // Mute is a toggle, so a second press would undo the first and the count is ignored. For up
    // and down, a count of 0 still presses once.
    const int presses = key == VolumeKey::mute ? 1 : std::clamp(count, 1, 20);
    for (int i = 0; i < presses; ++i) {
        // A failure drops the remaining presses, but those already made stay. The pause also
        // follows the last press, so 20 presses wait at least 320 ms.
        if (auto result = pressVolumeKey(key); !result)
            return result;
        pause(std::chrono::milliseconds(16));
    }
    return AutomationResult::success();
}

AutomationResult HostAutomationBackend::sendMediaAction(std::string_view operation)
{
    if (operation == "playPause")
        return pressMediaKey(MediaKey::playPause);
    if (operation == "next")
        return pressMediaKey(MediaKey::next);
    if (operation == "previous")
        return pressMediaKey(MediaKey::previous);
    if (operation == "stop")
        return pressMediaKey(MediaKey::stop);
    return AutomationResult::success();
}

} // namespace bruneld
