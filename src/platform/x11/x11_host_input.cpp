#include "platform/x11/x11_host_input.h"

#include "platform/host/host_automation_backend.h"
#include "platform/host/hotkey_text.h"
#include "platform/host/window_matching.h"
#include "platform/x11/proc_process_names.h"
#include "platform/x11/x11_key_names.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

// Xlib last: its macros (None, Bool, Status) must not reach any other header.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
extern "C" {
#include <xdo.h>
}

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using Outcome = ParsedChord<std::string>::Outcome;

constexpr int wheelDelta = 120;
// One call clicks the wheel at most this often; the excess of a larger amount is dropped, so
// no input keeps the caller's thread clicking.
constexpr int maxNotchesPerCall = 400;
// Between the characters of typed text; it also gives a client time to read a key whose
// keysym sits on a temporarily remapped keycode before the mapping is restored.
constexpr useconds_t textDelayMicroseconds = 8000;
// How long the window manager gets to make a window the active one.
constexpr auto focusTimeLimit = 1s;

// A window can vanish between listing and reading it; Xlib's default handler would end the
// process on the BadWindow that follows.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

AutomationResult refused(std::string_view what)
{
    return AutomationResult::failure("The X server did not accept the " + std::string(what));
}

// The keysym that types the UTF-8 character at `at`; NoSymbol for control characters and bad
// bytes (xdo then decides). `length` becomes the character's byte count.
KeySym keysymOfCharacter(std::string_view text, std::size_t at, std::size_t &length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (at + length > text.size())
        length = 1;
    if (length == 1)
        return lead >= 0x20 && lead < 0x7F ? KeySym(lead) : KeySym(NoSymbol);
    unsigned long code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            length = 1;
            return NoSymbol;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < 0xA0)
        return NoSymbol;
    return code <= 0xFF ? KeySym(code) : KeySym(0x01000000 | code);
}

int buttonNumber(MouseButton button)
{
    switch (button) {
    case MouseButton::left:
        return 1;
    case MouseButton::middle:
        return 2;
    case MouseButton::right:
        return 3;
    case MouseButton::back:
        return 8;
    case MouseButton::forward:
        return 9;
    }
    return 1;
}

class X11HostInput final : public HostAutomationBackend
{
public:
    X11HostInput(Display *display, xdo_t *xdo) : m_display(display), m_xdo(xdo)
    {
        // The keyboard group is followed from the server's notices, so a key press needs no
        // round trip to learn which layout is active.
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (XkbQueryExtension(m_display, &opcode, &m_xkbEventBase, &error, &major, &minor)) {
            XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
            XkbStateRec state{};
            if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success)
                m_group = state.group;
        } else {
            m_xkbEventBase = -1;
            m_group = -1; // unknown: every key goes through libxdo
        }
        // Both keymaps are loaded now rather than by the first press.
        if (const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L); shift != 0 && m_group >= 0)
            XkbKeycodeToKeysym(m_display, shift, 0, 0);
        m_activeAtom = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        for (const char *name : {"WM_NAME", "_NET_WM_NAME", "_NET_WM_STATE", "WM_STATE", "_NET_WM_PID"})
            m_targetAtoms.push_back(XInternAtom(m_display, name, False));
        // The window manager's notices of a new active window, for the focus wait and for
        // knowing that the last focused target is still in front.
        XSelectInput(m_display, root(), PropertyChangeMask);
    }
    ~X11HostInput() override { xdo_free(m_xdo); } // closes the display too

    AutomationResult sendKeystroke(std::string_view hotkey) override { return *pressChord(hotkey, Waiting::allowed); }

    std::optional<AutomationResult> sendKeystrokeAtOnce(std::string_view hotkey) override
    {
        return pressChord(hotkey, Waiting::refused);
    }

    bool isTargetInFront(std::string_view processName, std::string_view windowTitle) override
    {
        drainEvents();
        return targetStillInFront(processName, windowTitle);
    }

    // Runs of characters the layout has go through xdo; each other character gets a spare
    // keycode that stays bound until the client has had time to read it (xdo restores its own
    // remapping so fast that a busy client can look the key up too late).
    AutomationResult sendText(std::string_view text) override
    {
        if (text.empty())
            return AutomationResult::success();
        drainEvents();
        std::string run;
        auto flush = [&] {
            if (run.empty())
                return true;
            const bool ok =
                xdo_enter_text_window(m_xdo, CURRENTWINDOW, run.c_str(), textDelayMicroseconds) == XDO_SUCCESS;
            run.clear();
            return ok;
        };
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '\n' || text[i] == '\r') {
                // A line break typed into the field is Enter; xdo would send Linefeed, which
                // most programs ignore. "\r\n" is one break.
                if (!flush())
                    return refused("text input");
                const KeyCode enter = XKeysymToKeycode(m_display, XK_Return);
                const bool ok = enter != 0 && XTestFakeKeyEvent(m_display, enter, True, CurrentTime) != 0
                                && XTestFakeKeyEvent(m_display, enter, False, CurrentTime) != 0;
                XSync(m_display, False);
                if (!ok)
                    return refused("text input");
                i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
                continue;
            }
            std::size_t length = 1;
            const KeySym symbol = keysymOfCharacter(text, i, length);
            if (symbol == NoSymbol || XKeysymToKeycode(m_display, symbol) != 0) {
                run.append(text.substr(i, length));
            } else {
                if (!flush())
                    return refused("text input");
                std::vector<KeyCode> bound;
                const KeyCode spare = bindSpareKeycode(symbol, bound);
                if (spare == 0)
                    return AutomationResult::failure("No spare key code for a character of the text");
                XSync(m_display, False);
                const bool ok = XTestFakeKeyEvent(m_display, spare, True, CurrentTime) != 0
                                && XTestFakeKeyEvent(m_display, spare, False, CurrentTime) != 0;
                XSync(m_display, False);
                unbind(bound);
                if (!ok)
                    return refused("text input");
            }
            i += length;
        }
        if (!flush())
            return refused("text input");
        XSync(m_display, False);
        return AutomationResult::success();
    }

    AutomationResult moveMouse(int dx, int dy) override
    {
        if (xdo_move_mouse_relative(m_xdo, dx, dy) != XDO_SUCCESS)
            return refused("pointer move");
        XSync(m_display, False);
        return AutomationResult::success();
    }

    AutomationResult setMouseButton(MouseButton button, bool pressed) override
    {
        const int number = buttonNumber(button);
        const int status =
            pressed ? xdo_mouse_down(m_xdo, CURRENTWINDOW, number) : xdo_mouse_up(m_xdo, CURRENTWINDOW, number);
        if (status != XDO_SUCCESS)
            return refused("button input");
        XSync(m_display, False);
        return AutomationResult::success();
    }

    AutomationResult clickMouse(MouseButton button) override
    {
        if (auto down = setMouseButton(button, true); !down)
            return down;
        return setMouseButton(button, false);
    }

    // X knows whole wheel notches only (buttons 4 to 7): units are carried until they make one.
    AutomationResult scrollMouse(int verticalUnits, int horizontalUnits) override
    {
        constexpr long long limit = maxNotchesPerCall * wheelDelta;
        m_verticalUnits = int(std::clamp(m_verticalUnits + (long long)verticalUnits, -limit, limit));
        m_horizontalUnits = int(std::clamp(m_horizontalUnits + (long long)horizontalUnits, -limit, limit));
        const int vertical = m_verticalUnits / wheelDelta;
        const int horizontal = m_horizontalUnits / wheelDelta;
        m_verticalUnits -= vertical * wheelDelta;
        m_horizontalUnits -= horizontal * wheelDelta;
        for (int i = 0; i < std::abs(vertical); ++i)
            if (auto result = clickButtonNumber(vertical > 0 ? 4 : 5); !result)
                return result;
        for (int i = 0; i < std::abs(horizontal); ++i)
            if (auto result = clickButtonNumber(horizontal > 0 ? 7 : 6); !result)
                return result;
        return AutomationResult::success();
    }

    AutomationResult focusApplication(std::string_view processName, std::string_view windowTitle) override
    {
        const auto criteria = WindowFocusSearch::from(processName, windowTitle);
        if (criteria.empty())
            return AutomationResult::failure("No target window given");
        drainEvents();
        // The target found last time is still in front: nothing about it has changed since, or
        // a notice would have said so.
        if (targetStillInFront(processName, windowTitle))
            return AutomationResult::success();
        // A target already in front (and not minimised) needs neither a search nor a wait.
        if (const Window active = managedActiveWindow(); active != 0) {
            watchTarget(active); // before reading it: a change from now on is noticed
            if (isViewable(active) && matches(active, criteria)) {
                rememberTarget(active, processName, windowTitle);
                return AutomationResult::success();
            }
        }
        bool managed = false;
        const auto windows = topLevelWindows(managed);
        Window found = 0;
        for (const Window window : windows) {
            if (!managed && !isViewable(window))
                continue;
            if (matches(window, criteria)) {
                found = window;
                break;
            }
        }
        if (!found)
            return AutomationResult::failure(focusFailureMessage(criteria, false));
        if (managed)
            watchTarget(found);
        if (!activate(found, managed))
            return AutomationResult::failure(focusFailureMessage(criteria, true));
        if (managed)
            rememberTarget(found, processName, windowTitle);
        return AutomationResult::success();
    }

protected:
    AutomationResult pressVolumeKey(VolumeKey key) override
    {
        return tapKeysym(key == VolumeKey::up     ? "XF86AudioRaiseVolume"
                         : key == VolumeKey::down ? "XF86AudioLowerVolume"
                                                  : "XF86AudioMute");
    }

    AutomationResult pressMediaKey(MediaKey key) override
    {
        switch (key) {
        case MediaKey::playPause:
            return tapKeysym("XF86AudioPlay");
        case MediaKey::next:
            return tapKeysym("XF86AudioNext");
        case MediaKey::previous:
            return tapKeysym("XF86AudioPrev");
        case MediaKey::stop:
            return tapKeysym("XF86AudioStop");
        }
        return AutomationResult::success();
    }

private:
    enum class Waiting { allowed, refused };

    // sendKeystroke; with waiting refused, empty (and nothing sent) for a chord that needs
    // libxdo or a spare keycode, the two ways a chord waits for the server.
    std::optional<AutomationResult> pressChord(std::string_view hotkey, Waiting waiting)
    {
        const auto text = trimmedAscii(hotkey);
        if (text.empty())
            return AutomationResult::success();
        const auto plan = planX11Chord(text);
        if (plan.outcome == Outcome::unsupported)
            return AutomationResult::failure(unsupportedHotkeyMessage(plan.unsupportedName));
        if (plan.outcome == Outcome::notAChord) {
            const auto names = splitKeystrokeParts(text);
            std::string first;
            for (const auto &name : names)
                if (!modifierFromLabel(name)) {
                    first = name;
                    break;
                }
            return AutomationResult::failure(unsupportedHotkeyMessage(first.empty() ? std::string(text) : first));
        }
        for (const auto &keysym : plan.keysyms)
            if (XStringToKeysym(keysym.c_str()) == NoSymbol)
                return AutomationResult::failure(unsupportedHotkeyMessage(keysym));

        drainEvents();
        // Keysyms the layout lacks get spare keycodes for the whole chord, so a client still
        // reads them correctly when it looks at the press after the chord's other keys. Keys the
        // layout has at the first or shifted level of the active group go out as plain XTest
        // events; only the rest go through libxdo, which asks the server about the keyboard
        // state and waits for it on every event.
        std::vector<ChordKey> keys;
        std::vector<KeyCode> bound;
        bool shiftNamed = false;
        bool shiftImplied = false;
        for (const auto &keysym : plan.keysyms) {
            const KeySym symbol = XStringToKeysym(keysym.c_str());
            ChordKey key{&keysym};
            shiftNamed = shiftNamed || keysym == "Shift_L";
            if (const KeyCode code = XKeysymToKeycode(m_display, symbol); code != 0) {
                if (m_group == 0 && XkbKeycodeToKeysym(m_display, code, 0, 0) == symbol) {
                    key.code = code;
                } else if (m_group == 0 && XkbKeycodeToKeysym(m_display, code, 0, 1) == symbol) {
                    key.code = code;
                    shiftImplied = true;
                }
            } else {
                if (waiting == Waiting::refused)
                    return std::nullopt; // the binding must be read back before the mapping goes
                key.code = bindSpareKeycode(symbol, bound);
                if (key.code == 0) {
                    unbind(bound);
                    return AutomationResult::failure("No spare key code for " + keysym);
                }
            }
            if (key.code == 0 && waiting == Waiting::refused)
                return std::nullopt; // libxdo waits for the server on every event
            keys.push_back(key);
        }
        if (shiftImplied && !shiftNamed) {
            // As on Windows, a key that implies shift holds it for the whole chord, pressed in
            // the modifiers' order: after ctrl, before alt and win.
            const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
            if (shift == 0) {
                unbind(bound);
                return AutomationResult::failure("The keyboard has no shift key");
            }
            static const std::string shiftName = "Shift_L";
            const bool afterCtrl = !plan.keysyms.empty() && plan.keysyms.front() == "Control_L";
            keys.insert(keys.begin() + (afterCtrl ? 1 : 0), ChordKey{&shiftName, shift});
        }

        // Keys down in order; on a refusal release what is down, in reverse, so no modifier
        // stays held. Then every key up in reverse.
        std::vector<ChordKey> pressed;
        bool accepted = true;
        for (const auto &key : keys) {
            if (!sendKey(key, true)) {
                accepted = false;
                break;
            }
            pressed.push_back(key);
        }
        for (auto key = pressed.rbegin(); key != pressed.rend(); ++key)
            accepted = sendKey(*key, false) && accepted;
        // Handing the events to the server is enough: nothing waits for it to process them.
        XFlush(m_display);
        unbind(bound);
        return accepted ? AutomationResult::success() : refused("key input");
    }

    bool targetStillInFront(std::string_view processName, std::string_view windowTitle) const
    {
        return m_target != 0 && m_targetProcessName == processName && m_targetWindowTitle == windowTitle;
    }

    bool matches(Window window, const WindowFocusSearch &criteria)
    {
        const auto title = windowTitleOf(window);
        if (title.empty())
            return false;
        std::vector<std::string> names{std::string()};
        if (!criteria.processName.empty()) {
            int pid = xdo_get_pid_window(m_xdo, window);
            names = pid > 0 ? processNamesForPid(pid_t(pid)) : std::vector<std::string>{};
            if (names.empty())
                names.push_back(std::string()); // unreadable: matches no name
        }
        for (const auto &name : names)
            if (criteria.matches(title, name))
                return true;
        return false;
    }

    // Reads what the server has sent without waiting: the keyboard group, keymap changes (the
    // spare keycodes' bindings among them) and notices left over from a focus wait.
    void drainEvents()
    {
        while (XEventsQueued(m_display, QueuedAfterReading) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            noteEvent(event);
        }
    }

    // Selects the notices that tell whether `window` stays the same target: its title, state and
    // process, its unmapping and its end. Only one window is watched at a time.
    void watchTarget(Window window)
    {
        forgetTarget();
        if (m_watched != window && m_watched != 0)
            XSelectInput(m_display, m_watched, NoEventMask);
        m_watched = window;
        XSelectInput(m_display, window, PropertyChangeMask | StructureNotifyMask);
    }

    void rememberTarget(Window window, std::string_view processName, std::string_view windowTitle)
    {
        if (window != m_watched)
            return;
        m_target = window;
        m_targetProcessName = processName;
        m_targetWindowTitle = windowTitle;
    }

    void forgetTarget() { m_target = 0; }

    void noteEvent(XEvent &event)
    {
        if (event.type == PropertyNotify) {
            const bool activeChanged = event.xproperty.window == root() && event.xproperty.atom == m_activeAtom;
            const bool targetChanged =
                event.xproperty.window == m_watched
                && std::find(m_targetAtoms.begin(), m_targetAtoms.end(), event.xproperty.atom) != m_targetAtoms.end();
            if (activeChanged || targetChanged)
                forgetTarget();
        } else if ((event.type == UnmapNotify && event.xunmap.window == m_watched)
                   || (event.type == DestroyNotify && event.xdestroywindow.window == m_watched)) {
            forgetTarget();
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (m_xkbEventBase >= 0 && event.type == m_xkbEventBase + XkbEventCode) {
            const auto *xkb = reinterpret_cast<const XkbEvent *>(&event);
            if (xkb->any.xkb_type == XkbStateNotify)
                m_group = xkb->state.group;
        }
    }

    // Waits for the event the predicate accepts, up to the deadline; false when none came.
    template <typename Accept>
    bool waitForEvent(std::chrono::steady_clock::time_point deadline, Accept accept)
    {
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                noteEvent(event);
                if (accept(event))
                    return true;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, int(left.count()));
        }
    }

    struct ChordKey
    {
        const std::string *keysym;
        KeyCode code = 0; // 0: libxdo finds the key, its level and group
    };

    bool sendKey(const ChordKey &key, bool press)
    {
        if (key.code != 0)
            return XTestFakeKeyEvent(m_display, key.code, press ? True : False, CurrentTime) != 0;
        const char *keysym = key.keysym->c_str();
        return (press ? xdo_send_keysequence_window_down(m_xdo, CURRENTWINDOW, keysym, 0)
                      : xdo_send_keysequence_window_up(m_xdo, CURRENTWINDOW, keysym, 0))
               == XDO_SUCCESS;
    }

    // A keycode without any keysym, not yet used in this chord, now carrying the keysym.
    KeyCode bindSpareKeycode(KeySym symbol, std::vector<KeyCode> &bound)
    {
        int low = 0, high = 0;
        XDisplayKeycodes(m_display, &low, &high);
        int perKeycode = 0;
        KeySym *map = XGetKeyboardMapping(m_display, KeyCode(low), high - low + 1, &perKeycode);
        if (!map)
            return 0;
        KeyCode spare = 0;
        for (int code = high; code >= low && spare == 0; --code) {
            bool empty = true;
            for (int level = 0; level < perKeycode && empty; ++level)
                empty = map[(code - low) * perKeycode + level] == NoSymbol;
            if (empty && std::find(bound.begin(), bound.end(), KeyCode(code)) == bound.end())
                spare = KeyCode(code);
        }
        XFree(map);
        if (spare == 0)
            return 0;
        KeySym symbols[2] = {symbol, symbol};
        XChangeKeyboardMapping(m_display, spare, 2, symbols, 1);
        bound.push_back(spare);
        return spare;
    }

    void unbind(const std::vector<KeyCode> &bound)
    {
        if (bound.empty())
            return;
        // Clients read the keys after they arrive: let them before the mapping goes.
        pause(std::chrono::milliseconds(20));
        for (const KeyCode code : bound) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(m_display, code, 2, none, 1);
        }
        XSync(m_display, False);
    }

    AutomationResult tapKeysym(const char *keysym)
    {
        if (xdo_send_keysequence_window(m_xdo, CURRENTWINDOW, keysym, 0) != XDO_SUCCESS)
            return refused("key input");
        XSync(m_display, False);
        return AutomationResult::success();
    }

    AutomationResult clickButtonNumber(int number)
    {
        if (xdo_click_window(m_xdo, CURRENTWINDOW, number) != XDO_SUCCESS)
            return refused("wheel input");
        XSync(m_display, False);
        return AutomationResult::success();
    }

    Window root() const { return DefaultRootWindow(m_display); }

    std::vector<unsigned char> property(Window window, const char *name, Atom type, int &format, unsigned long &count)
    {
        Atom actualType = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        count = 0;
        format = 0;
        const Atom atom = XInternAtom(m_display, name, False);
        if (XGetWindowProperty(m_display, window, atom, 0, 1 << 16, False, type, &actualType, &format, &count,
                               &remaining, &data)
                != Success
            || !data)
            return {};
        std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        std::vector<unsigned char> bytes(data, data + count * unit);
        XFree(data);
        return bytes;
    }

    // The window manager's client list; without one, the root's children.
    std::vector<Window> topLevelWindows(bool &managed)
    {
        int format = 0;
        unsigned long count = 0;
        const auto bytes = property(root(), "_NET_CLIENT_LIST", XA_WINDOW, format, count);
        std::vector<Window> windows;
        if (format == 32 && count > 0) {
            managed = true;
            const auto *ids = reinterpret_cast<const long *>(bytes.data());
            for (unsigned long i = 0; i < count; ++i)
                windows.push_back(Window(ids[i]));
            return windows;
        }
        managed = false;
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned int childCount = 0;
        if (XQueryTree(m_display, root(), &rootReturn, &parent, &children, &childCount) && children) {
            // Stacking order bottom to top: look at the top first.
            for (unsigned int i = childCount; i > 0; --i)
                windows.push_back(children[i - 1]);
            XFree(children);
        }
        return windows;
    }

    bool isViewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    std::string windowTitleOf(Window window)
    {
        int format = 0;
        unsigned long count = 0;
        const auto utf8 = property(window, "_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False), format, count);
        if (format == 8 && !utf8.empty())
            return std::string(utf8.begin(), utf8.end());
        char *name = nullptr;
        std::string title;
        if (XFetchName(m_display, window, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    // The window manager's active window; 0 without one (or when it names none).
    Window managedActiveWindow()
    {
        int format = 0;
        unsigned long count = 0;
        const auto bytes = property(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, format, count);
        if (format != 32 || count == 0)
            return 0;
        return Window(*reinterpret_cast<const long *>(bytes.data()));
    }

    Window focusedWindow()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }

    std::optional<long> cardinalProperty(Window window, const char *name)
    {
        int format = 0;
        unsigned long count = 0;
        const auto bytes = property(window, name, XA_CARDINAL, format, count);
        if (format != 32 || count == 0)
            return std::nullopt;
        return *reinterpret_cast<const long *>(bytes.data());
    }

    // A client message to the root window about `window`, as EWMH asks window managers to take it.
    void sendToWindowManager(Window window, const char *message, long first)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = m_display;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, message, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    // Asks the window manager (or, without one, the server) and checks that the window
    // really became the active one.
    bool activate(Window window, bool managed)
    {
        if (!managed) {
            // The server focuses at once: its answer to the next request already tells.
            XRaiseWindow(m_display, window);
            XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
            return focusedWindow() == window;
        }
        // The root's notices are selected from the start, so the window manager's cannot slip past.
        // The EWMH requests themselves: libxdo's xdo_activate_window leaks a few kilobytes of
        // property data on every call, which a long session of presses piles up.
        const std::optional<long> desktop = cardinalProperty(window, "_NET_WM_DESKTOP");
        const std::optional<long> current = cardinalProperty(root(), "_NET_CURRENT_DESKTOP");
        if (desktop && current && *desktop != *current && *desktop >= 0)
            sendToWindowManager(root(), "_NET_CURRENT_DESKTOP", *desktop);
        sendToWindowManager(window, "_NET_ACTIVE_WINDOW", 2); // 2: a request on the user's behalf
        XFlush(m_display);
        const bool active = waitForEvent(std::chrono::steady_clock::now() + focusTimeLimit, [&](const XEvent &event) {
            return event.type == PropertyNotify && event.xproperty.window == root()
                   && event.xproperty.atom == m_activeAtom && managedActiveWindow() == window;
        });
        drainEvents();
        return active;
    }

    Display *m_display;
    xdo_t *m_xdo;
    int m_verticalUnits = 0;
    int m_horizontalUnits = 0;
    int m_xkbEventBase = -1;
    int m_group = -1; // the active keyboard group; -1 unknown
    Atom m_activeAtom = 0;
    std::vector<Atom> m_targetAtoms; // the properties that make a window the target or not
    Window m_watched = 0;            // the window whose notices are selected
    Window m_target = 0;             // the last target found in front, while nothing changed
    std::string m_targetProcessName;
    std::string m_targetWindowTitle;
};

} // namespace

std::unique_ptr<HostInput> createX11HostInput(const char *displayName)
{
    Display *display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    XSetErrorHandler(ignoreXError);
    xdo_t *xdo = xdo_new_with_opened_display(display, displayName, 1);
    if (!xdo)
        return nullptr; // it has closed the display
    return std::make_unique<X11HostInput>(display, xdo);
}

} // namespace bruneld
