#include "platform/x11/x11_host_input.h"

#include "platform/host_automation_backend.h"
#include "platform/hotkey_text.h"
#include "platform/window_matching.h"
#include "platform/x11/proc_process_names.h"
#include "platform/x11/x11_key_names.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status) must not reach any other header.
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
// Between the characters of typed text; it also gives a client time to read a key whose
// keysym sits on a temporarily remapped keycode before the mapping is restored.
constexpr useconds_t textDelayMicroseconds = 8000;

// A window can vanish between listing and reading it; Xlib's default handler would end the
// process on the BadWindow that follows.
int ignoreXError(Display *, XErrorEvent *) { return 0; }

AutomationResult refused(std::string_view what)
{
    return AutomationResult::failure("The X server did not accept the " + std::string(what));
}

int buttonNumber(MouseButton button)
{
    switch (button) {
    case MouseButton::left: return 1;
    case MouseButton::middle: return 2;
    case MouseButton::right: return 3;
    case MouseButton::back: return 8;
    case MouseButton::forward: return 9;
    }
    return 1;
}

class X11HostInput final : public HostAutomationBackend
{
public:
    X11HostInput(Display *display, xdo_t *xdo) : m_display(display), m_xdo(xdo) {}
    ~X11HostInput() override { xdo_free(m_xdo); } // closes the display too

    AutomationResult sendKeystroke(std::string_view hotkey) override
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

        // Keys down in order; on a refusal release what is down, in reverse, so no modifier
        // stays held. Then every key up in reverse.
        std::vector<const std::string *> pressed;
        for (const auto &keysym : plan.keysyms) {
            if (xdo_send_keysequence_window_down(m_xdo, CURRENTWINDOW, keysym.c_str(), 0) != XDO_SUCCESS) {
                releaseInReverse(pressed);
                return refused("key input");
            }
            pressed.push_back(&keysym);
        }
        return releaseInReverse(pressed) ? AutomationResult::success() : refused("key input");
    }

    AutomationResult sendText(std::string_view text) override
    {
        if (text.empty())
            return AutomationResult::success();
        const std::string copy(text);
        if (xdo_enter_text_window(m_xdo, CURRENTWINDOW, copy.c_str(), textDelayMicroseconds) != XDO_SUCCESS)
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
        const int status = pressed ? xdo_mouse_down(m_xdo, CURRENTWINDOW, number) : xdo_mouse_up(m_xdo, CURRENTWINDOW, number);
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
        m_verticalUnits += verticalUnits;
        m_horizontalUnits += horizontalUnits;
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
        bool managed = false;
        const auto windows = topLevelWindows(managed);
        Window found = 0;
        for (const Window window : windows) {
            if (!managed && !isViewable(window))
                continue;
            const auto title = windowTitleOf(window);
            if (title.empty())
                continue;
            std::vector<std::string> names{std::string()};
            if (!criteria.processName.empty()) {
                int pid = xdo_get_pid_window(m_xdo, window);
                names = pid > 0 ? processNamesForPid(pid_t(pid)) : std::vector<std::string>{};
                if (names.empty())
                    names.push_back(std::string()); // unreadable: matches no name
            }
            bool matched = false;
            for (const auto &name : names)
                matched = matched || criteria.matches(title, name);
            if (matched) {
                found = window;
                break;
            }
        }
        if (!found)
            return AutomationResult::failure(focusFailureMessage(criteria, false));
        if (!activate(found, managed))
            return AutomationResult::failure(focusFailureMessage(criteria, true));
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
        case MediaKey::playPause: return tapKeysym("XF86AudioPlay");
        case MediaKey::next: return tapKeysym("XF86AudioNext");
        case MediaKey::previous: return tapKeysym("XF86AudioPrev");
        case MediaKey::stop: return tapKeysym("XF86AudioStop");
        }
        return AutomationResult::success();
    }

private:
    bool releaseInReverse(const std::vector<const std::string *> &pressed)
    {
        bool accepted = true;
        for (auto key = pressed.rbegin(); key != pressed.rend(); ++key)
            accepted = xdo_send_keysequence_window_up(m_xdo, CURRENTWINDOW, (*key)->c_str(), 0) == XDO_SUCCESS && accepted;
        XSync(m_display, False);
        return accepted;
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

    Window activeWindow(bool managed)
    {
        if (!managed) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_display, &focus, &revert);
            return focus;
        }
        int format = 0;
        unsigned long count = 0;
        const auto bytes = property(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, format, count);
        if (format != 32 || count == 0)
            return 0;
        return Window(*reinterpret_cast<const long *>(bytes.data()));
    }

    // Asks the window manager (or, without one, the server) and checks that the window
    // really became the active one.
    bool activate(Window window, bool managed)
    {
        if (managed) {
            if (xdo_activate_window(m_xdo, window) != XDO_SUCCESS)
                return false;
        } else {
            XRaiseWindow(m_display, window);
            XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        }
        XSync(m_display, False);
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (activeWindow(managed) == window)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    Display *m_display;
    xdo_t *m_xdo;
    int m_verticalUnits = 0;
    int m_horizontalUnits = 0;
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
