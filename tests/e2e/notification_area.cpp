/*
 * Asks the X server, over a connection opened for each call, whether windows of one process sit
 * inside windows of another. Both tree walks start at the root window and compare process ids,
 * handing down a flag that says whether a window of the area has been passed on the way. The
 * picture function reads the pixels of the first match, while the wait looks only at who owns the
 * tray selection and not at the tree.
 */
#include "e2e/notification_area.h"

#include "e2e/x11_window_pid.h"

#include <X11/Xlib.h>

#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bruneld::test {

namespace {

// Windows come and go while the tree is read; a window gone meanwhile is simply skipped.
int ignoreErrors(Display *, XErrorEvent *)
{
    // Xlib's default handler would end the process on such an error. With this one, the failed
    // call just returns its failure value.
    return 0;
}

class Connection
{
public:
    // The error handler belongs to the whole process, not to this display, and stays set after the
    // connection closes. The display is null when it cannot be opened, so callers check it first.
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

std::vector<Window> childrenOf(Display *display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int childCount = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &childCount) && children)
        found.assign(children, children + childCount);
    if (children)
        XFree(children);
    return found;
}

int countInside(Display *display, Window window, long iconOwner, long area, bool insideArea)
{
    const long pid = windowPid(display, window);
    int count = insideArea && pid == iconOwner ? 1 : 0;
    // Set after the window itself was counted, so an area window counts only for what lies below
    // it. With area 20 and owner 10, root > 20 > 10 gives 1, while a 10 directly under the root
    // gives 0. The flag is a copy, so siblings are not affected.
    insideArea = insideArea || pid == area;
    for (const Window child : childrenOf(display, window))
        count += countInside(display, child, iconOwner, area, insideArea);
    return count;
}

// The first window of `iconOwner` inside a window of `area`, 0 when there is none.
Window findEmbedded(Display *display, Window window, long iconOwner, long area, bool insideArea)
{
    const long pid = windowPid(display, window);
    if (insideArea && pid == iconOwner)
        return window;
    insideArea = insideArea || pid == area;
    for (const Window child : childrenOf(display, window))
        if (const Window found = findEmbedded(display, child, iconOwner, area, insideArea))
            return found;
    return 0;
}

} // namespace

IconPicture embeddedIconPicture(long iconOwner, long area)
{
    const Connection connection;
    Display *display = connection.display();
    if (!display)
        return {};
    const Window icon = findEmbedded(display, DefaultRootWindow(display), iconOwner, area, false);
    XWindowAttributes attributes{};
    // XGetImage fails on a window that is not viewable, so an icon that is embedded but not yet
    // mapped gives an empty picture.
    if (!icon || !XGetWindowAttributes(display, icon, &attributes) || attributes.map_state != IsViewable
        || attributes.width <= 0 || attributes.height <= 0)
        return {};
    XImage *image =
        XGetImage(display, icon, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    IconPicture picture{.width = attributes.width, .height = attributes.height, .rgb = {}};
    picture.rgb.reserve(std::size_t(attributes.width) * std::size_t(attributes.height));
    // Stored row by row: pixel (x, y) is at y * width + x. The mask drops bits above the lower 24,
    // which would otherwise make equal colours count as different.
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            picture.rgb.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return picture;
}

int IconPicture::colours() const
{
    // An empty picture has 0 colours and a blank one 1.
    return int(std::set<std::uint32_t>(rgb.begin(), rgb.end()).size());
}

bool waitForNotificationArea(int timeoutMs)
{
    const Connection connection;
    Display *display = connection.display();
    if (!display)
        return false;
    // The selection is named per screen: screen 0 gives _NET_SYSTEM_TRAY_S0. It has an owner once
    // a tray is running.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Ownership is tested before the deadline, so even a timeout of 0 looks once.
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
