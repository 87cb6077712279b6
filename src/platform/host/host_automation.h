#pragma once

// The host's effects on the PC: keyboard, text, mouse, volume and media keys, window focus,
// programs, shell commands, addresses, system operations and the clipboard.
//
// Standard C++ only: the Win32 and X11 backends implement it without Qt, and the action engine
// and the trackpad reach it through the AutomationQueue. Every call is synchronous: the short
// pauses that belong to one operation (50 ms before a paste, 42 ms inside a double click, 16 ms
// after a volume press, the wait for the window manager to raise a window) happen inside it. The
// host makes the input calls on one worker thread, one at a time, and the rest on the GUI thread;
// the shortcuts that never wait may come from the GUI thread while the worker has nothing to do,
// so an input backend is called from one thread at a time but not always the same one.
// Every call answers whether it worked: a failure is never reported as success.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bruneld {

struct [[nodiscard]] AutomationResult
{
    bool ok = true;
    std::string error; // what went wrong, for the user; empty on success

    static AutomationResult success() { return {}; }
    static AutomationResult failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

struct [[nodiscard]] ClipboardTextResult
{
    std::optional<std::string> text; // empty when the clipboard could not be read
    std::string error;
};

enum class MouseButton { left, right, middle, back, forward };

// Operations that need no payload; each backend maps them to its desktop's command.
enum class SystemOperation { lock, sleep, shutdown };

// Input and window focus: what a platform's input backend provides.
class HostInput
{
public:
    virtual ~HostInput() = default;

    // One hotkey ("ctrl+shift+z"): names joined by "+", read trimmed and in any case, modifiers in
    // any position, pressed in the order ctrl, shift, alt, win and always released. A name that
    // no table holds after a supported key fails with "Invalid argument(s): Unsupported hotkey
    // token: <name>" and presses nothing. Key sequences are the caller's business: one call per
    // hotkey, with the caller's gaps. Blank text does nothing.
    virtual AutomationResult sendKeystroke(std::string_view hotkey) = 0;

    // Types the text (untrimmed) into the focused program. Empty text does nothing.
    virtual AutomationResult sendText(std::string_view text) = 0;

    // One named operation: moves ("moveUp" ... "moveUpLeft") by amount clamped to 1..500, clicks,
    // wheel notches (amount clamped again to 1..12), browser buttons and the desktop shortcuts
    // ("zoomIn", "smartZoom", "missionControl", ...). Unknown names do nothing and succeed.
    virtual AutomationResult sendMouseAction(std::string_view operation, int amount = 1) = 0;

    // Primitives for the trackpad. Moves are relative, y grows downwards. Wheel amounts are in
    // wheel units, 120 to a notch, positive up and right; backends that only know whole notches
    // carry the remainder to the next call.
    virtual AutomationResult moveMouse(int dx, int dy) = 0;
    virtual AutomationResult setMouseButton(MouseButton button, bool pressed) = 0;
    virtual AutomationResult clickMouse(MouseButton button) = 0;
    virtual AutomationResult scrollMouse(int verticalUnits, int horizontalUnits) = 0;

    // "up", "down" (count clamped to 1..20) or "mute" (once); other directions do nothing.
    virtual AutomationResult sendVolumeAction(std::string_view direction, int count) = 0;
    // "playPause", "next", "previous", "stop"; other names do nothing.
    virtual AutomationResult sendMediaAction(std::string_view operation) = 0;

    // Raises the first visible, titled top-level window whose process name matches (as a
    // normalised image name: "Code", "code.exe" and "C:\\x\\Code.EXE" are the same) and whose
    // title contains the fragment in any case; an empty criterion matches anything, both empty
    // match nothing. Fails when no window matched or the window did not come to the foreground.
    virtual AutomationResult focusApplication(std::string_view processName, std::string_view windowTitle) = 0;

    // Shortcuts for a caller that must not be held up (the host's GUI thread, whose alternative
    // is a hop to the input worker and back). Neither waits for anything: no answer from the
    // server or the window manager, no pause. A backend that cannot tell keeps these defaults,
    // and the caller makes the full calls instead.
    //
    // True when focusApplication with the same criteria would succeed without looking at any
    // window: the target it raised or found in front last time is known to be there still.
    virtual bool isTargetInFront(std::string_view processName, std::string_view windowTitle)
    {
        (void)processName;
        (void)windowTitle;
        return false;
    }
    // sendKeystroke's answer when the chord can be sent without waiting; empty, with nothing
    // sent, when it would have to wait.
    virtual std::optional<AutomationResult> sendKeystrokeAtOnce(std::string_view hotkey)
    {
        (void)hotkey;
        return std::nullopt;
    }
};

// Everything the engine and the trackpad use: input plus programs, commands and the clipboard.
class HostAutomation : public virtual HostInput
{
public:
    // Starts the program at the path directly: no shell, no arguments. Done once it started.
    virtual AutomationResult launchApp(std::string_view path) = 0;
    // Runs the user's own command in the platform's shell, as written. Done once it started.
    virtual AutomationResult runShell(std::string_view command) = 0;
    // Opens an address, or a file or folder, with the desktop's default handler. The value
    // reaches the opener as data only.
    virtual AutomationResult openUrl(std::string_view url) = 0;
    virtual AutomationResult openPath(std::string_view path) = 0;
    // Stops every process of exactly that (normalised) name; a blank name does nothing.
    virtual AutomationResult closeApp(std::string_view processName) = 0;
    virtual AutomationResult runSystemOperation(SystemOperation operation) = 0;

    virtual AutomationResult setClipboardText(std::string_view text) = 0;
    virtual ClipboardTextResult clipboardText() = 0;
};

} // namespace bruneld
