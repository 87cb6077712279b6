#include "e2e/notification_area.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace bruneld::test {

namespace {

// Windows come and go while the tree is read; a window gone meanwhile is simply skipped.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

class Connection
{
public:
    Connection() : m_display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreErrors); }
    ~Connection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Display *display() const { return m_display; }

private:
    Display *m_display;
};

long windowPid(Display *display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data)
            == Success
        && data && format == 32 && count == 1)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

int countInside(Display *display, Window window, long iconOwner, long area, bool insideArea)
{
    const long pid = windowPid(display, window);
    int count = insideArea && pid == iconOwner ? 1 : 0;
    insideArea = insideArea || pid == area;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &childCount))
        return count;
    for (unsigned int i = 0; i < childCount; ++i)
        count += countInside(display, children[i], iconOwner, area, insideArea);
    if (children)
        XFree(children);
    return count;
}

} // namespace

bool waitForNotificationArea(int timeoutMs)
{
    const Connection connection;
    Display *display = connection.display();
    if (!display)
        return false;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (XGetSelectionOwner(display, selection) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int embeddedWindows(long iconOwner, long area)
{
    const Connection connection;
    Display *display = connection.display();
    if (!display)
        return 0;
    return countInside(display, DefaultRootWindow(display), iconOwner, area, false);
}

} // namespace bruneld::test
