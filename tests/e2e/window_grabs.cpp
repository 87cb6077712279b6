/*
 * Watches the X display for one process's window and samples the screen where it lies. Each round
 * grabs the server, searches the window tree from the root, copies the pixels and lets the server
 * go before it samples the copy. Until the first copy the rounds run against the waiting deadline,
 * afterwards for the watching time counted from that copy.
 */
#include "e2e/window_grabs.h"

#include "e2e/x11_window_pid.h"

#include <X11/Xlib.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace bruneld::test {

namespace {

// Xlib's default handler ends the process on a protocol error; returning from this one lets the
// failed call report through its own result.
int skipGoneWindows(Display *, XErrorEvent *)
{
    return 0;
}

struct ScreenArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The screen area of the first viewable window of `owner` of at least 100 × 100 under `window`.
bool findViewable(Display *display, Window window, long owner, ScreenArea &area)
{
    XWindowAttributes attributes{};
    // Nothing below an unviewable window can be viewable, so its children are not searched.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    if (windowPid(display, window) == owner && attributes.width >= 100 && attributes.height >= 100) {
        Window child = 0;
        // The attributes give the position within the parent, which may be a window manager's
        // frame; the grab needs it in root coordinates.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &area.x, &area.y, &child);
        area.width = attributes.width;
        area.height = attributes.height;
        return true;
    }
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int childCount = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &childCount) && children)
        for (unsigned int i = 0; i < childCount && !found; ++i)
            found = findViewable(display, children[i], owner, area);
    if (children)
        XFree(children);
    return found;
}

} // namespace

std::vector<ScreenGrab> grabWindowFromItsMapping(long owner, int waitMs, int watchMs)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    XSetErrorHandler(skipGoneWindows);
    const Window root = DefaultRootWindow(display);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::vector<ScreenGrab> grabs;
    std::optional<Clock::time_point> seen;
    while (seen ? Clock::now() < *seen + std::chrono::milliseconds(watchMs) : Clock::now() < deadline) {
        ScreenArea area;
        XGrabServer(display); // the tree and the pixels of one moment
        const bool found = findViewable(display, root, owner, area);
        XImage *image = nullptr;
        // On the screen only: a part off its edges has no pixels to grab.
        const int left = std::max(area.x, 0);
        const int top = std::max(area.y, 0);
        // With area.x at -20 and a width of 300, left is 0 and 280 columns remain. An area wholly
        // off the screen gives zero or less and is not grabbed.
        const int width = std::min(area.x + area.width, screenWidth) - left;
        const int height = std::min(area.y + area.height, screenHeight) - top;
        if (found && width > 0 && height > 0)
            image = XGetImage(display, root, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        XUngrabServer(display);
        // Sends the ungrab at once; left in the buffer, it would keep other clients, the watched
        // one included, blocked.
        XFlush(display);
        if (image) {
            const auto now = Clock::now();
            if (!seen)
                seen = now;
            // Rounded up to match the loops below: a width of 10 gives (10 + 3) / 4 = 3, for the
            // columns 0, 4 and 8.
            ScreenGrab grab{.width = (width + grabStep - 1) / grabStep,
                            .height = (height + grabStep - 1) / grabStep,
                            .rgb = {},
                            .atMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(now - *seen).count())};
            grab.rgb.reserve(std::size_t(grab.width) * std::size_t(grab.height));
            for (int y = 0; y < height; y += grabStep)
                for (int x = 0; x < width; x += grabStep)
                    grab.rgb.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
            XDestroyImage(image);
            grabs.push_back(std::move(grab));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    XCloseDisplay(display);
    return grabs;
}

} // namespace bruneld::test
