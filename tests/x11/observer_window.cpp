/*
 * Records the key and button events of an X window on a reader thread, and offers free helpers
 * that look at and change the desktop over a second, shared connection. The reader turns each
 * XEvent into an ObservedEvent, appends it under the mutex and wakes waitForEvents; events() and
 * clear() take the same mutex. The constructor finishes its Xlib calls before it starts the
 * reader, and the destructor joins the reader before it uses that connection again, so the two
 * threads take turns on it.
 */
#include "observer_window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

namespace bruneld::testing {
namespace {

// Encodes one code point as one to four bytes: the lead byte carries the highest bits, each
// further byte six more. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
// 0xA9.
std::string utf8(unsigned long code)
{
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

// Enough of the keysym-to-Unicode mapping for what the tests type.
std::string textOfKeysym(KeySym keysym)
{
    // Latin-1 keysyms equal their code points; the gap between the two ranges holds control codes,
    // which have no text.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return utf8(keysym);
    // A top byte of 0x01 marks a keysym that carries its code point in the low 24 bits: 0x010020AC
    // gives 0x20AC, the euro sign. Keys such as Return match neither test and get an empty text.
    if ((keysym & 0xFF000000) == 0x01000000)
        return utf8(keysym & 0x00FFFFFF);
    return {};
}

// Opened at the first call and kept from then on; if that open fails, later calls return the same
// null.
Display *testDisplay()
{
    static Display *display = XOpenDisplay(nullptr);
    return display;
}

} // namespace

struct ObserverWindow::Private
{
    Display *display = nullptr;
    Window window = 0;
    std::thread reader;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<ObservedEvent> events;

    void read()
    {
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        while (!stop) {
            // XPending comes before poll because events may already sit in Xlib's own queue, where
            // poll on the socket would not see them. The 5 ms limit lets the loop notice `stop`
            // when no event comes.
            if (!XPending(display)) {
                poll(&descriptor, 1, 5);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            // Xlib caches the keyboard mapping, so it has to be refreshed here, in event order,
            // before the next key is looked up. Clients get this event without selecting it.
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                continue;
            }
            ObservedEvent observed{};
            if (event.type == KeyPress || event.type == KeyRelease) {
                char buffer[16];
                KeySym keysym = NoSymbol;
                // The lookup applies Shift to the keysym, so Shift+a gives A. The buffer goes
                // unused: the text is made from the keysym, so Control+c has the text "c" and not
                // a control character.
                XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
                const char *name = XKeysymToString(keysym);
                observed.type =
                    event.type == KeyPress ? ObservedEvent::Type::keyPress : ObservedEvent::Type::keyRelease;
                observed.keysym = name ? name : "";
                observed.text = textOfKeysym(keysym);
                // Lock and pointer button bits are dropped. X reports the state just before the
                // event, so pressing Shift itself shows 0 and letting it go shows 1.
                observed.modifiers = event.xkey.state & (ShiftMask | ControlMask | Mod1Mask);
                observed.serverTime = event.xkey.time;
            } else if (event.type == ButtonPress || event.type == ButtonRelease) {
                observed.type =
                    event.type == ButtonPress ? ObservedEvent::Type::buttonPress : ObservedEvent::Type::buttonRelease;
                observed.button = int(event.xbutton.button);
                observed.serverTime = event.xbutton.time;
            } else {
                continue;
            }
            std::lock_guard lock(mutex);
            events.push_back(observed);
            arrived.notify_all();
        }
    }
};

ObserverWindow::ObserverWindow(const std::string &title) : m_private(std::make_unique<Private>())
{
    auto &p = *m_private;
    p.display = XOpenDisplay(nullptr);
    p.window = XCreateSimpleWindow(p.display, DefaultRootWindow(p.display), 100, 100, 500, 400, 0, 0,
                                   WhitePixel(p.display, DefaultScreen(p.display)));
    XStoreName(p.display, p.window, title.c_str());
    XSelectInput(p.display, p.window, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
    XMapWindow(p.display, p.window);
    // Waits until the server has handled the requests, so the window id is valid on other
    // connections once the constructor returns.
    XSync(p.display, False);
    p.reader = std::thread([&p] { p.read(); });
}

ObserverWindow::~ObserverWindow()
{
    // The flag must be set before the join, or the reader would not end; it is seen after at most
    // about one poll timeout when the window is idle.
    m_private->stop = true;
    m_private->reader.join();
    XDestroyWindow(m_private->display, m_private->window);
    XCloseDisplay(m_private->display);
}

unsigned long ObserverWindow::windowId() const
{
    return m_private->window;
}

void ObserverWindow::centre(int &x, int &y) const
{
    Display *display = testDisplay();
    Window child = 0;
    // 250, 200 is half of the 500 by 400 the constructor asks for and must change with it. The
    // server does the translation, so the result follows wherever the window manager placed the
    // window.
    XTranslateCoordinates(display, m_private->window, DefaultRootWindow(display), 250, 200, &x, &y, &child);
}

std::vector<ObservedEvent> ObserverWindow::events() const
{
    std::lock_guard lock(m_private->mutex);
    return m_private->events;
}

bool ObserverWindow::waitForEvents(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_private->mutex);
    // Counts what the list holds since the last clear(), so events that came before the call
    // satisfy it at once. Returns false on timeout.
    return m_private->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return m_private->events.size() >= count; });
}

void ObserverWindow::clear()
{
    std::lock_guard lock(m_private->mutex);
    m_private->events.clear();
}

bool waitForWindowManager(int timeoutMs)
{
    Display *display = testDisplay();
    if (!display)
        return false;
    // A window manager that follows EWMH sets this property on the root window, so its presence
    // shows that one is running.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format,
                               &count, &remaining, &data)
                == Success
            && data) {
            // Freed before the count is tested, so both ways out of this block release it. A
            // missing property also returns Success, which is why the count decides.
            XFree(data);
            if (count > 0)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void pointerPosition(int &x, int &y)
{
    Display *display = testDisplay();
    Window root = 0, child = 0;
    int winX = 0, winY = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &winX, &winY, &mask);
}

void warpPointer(int x, int y)
{
    Display *display = testDisplay();
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

void setWindowTitle(unsigned long window, const std::string &title)
{
    Display *display = testDisplay();
    // Sets both the older WM_NAME and the UTF-8 _NET_WM_NAME, so readers of either see the new
    // title.
    XStoreName(display, Window(window), title.c_str());
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    XChangeProperty(display, Window(window), name, XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title.data()), int(title.size()));
    XSync(display, False);
}

void requestActiveWindow(unsigned long window)
{
    Display *display = testDisplay();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    // The request goes to the root window with the mask a window manager selects there. XSync only
    // ensures that the server has it; activeWindow() may still give the previous window right
    // after.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

unsigned long activeWindow()
{
    Display *display = testDisplay();
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    unsigned long window = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &remaining, &data)
            == Success
        && data) {
        // Xlib returns 32-bit property items as C longs, whatever the size of long, hence the
        // cast. Without the property or an item the result stays 0.
        if (count > 0)
            window = static_cast<unsigned long>(*reinterpret_cast<long *>(data));
        XFree(data);
    }
    return window;
}

unsigned long inputFocus()
{
    Display *display = testDisplay();
    Window focus = 0;
    int revert = 0;
    if (display)
        XGetInputFocus(display, &focus, &revert);
    return focus;
}

} // namespace bruneld::testing
