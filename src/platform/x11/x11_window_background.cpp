#include "platform/runner/window_background.h"

#include <X11/Xlib.h>

namespace bruneld {

namespace {

int ignoreBackgroundError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

void setWindowBackground(std::uintptr_t window, std::uint32_t rgb)
{
    // Qt leaves its windows without a background, so the server shows whatever lay there (black
    // on a bare screen) until the first paint is flushed.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XErrorHandler previous = XSetErrorHandler(ignoreBackgroundError);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, Window(window), &attributes)) {
        // A 32-bit visual holds alpha in the top byte: opaque.
        const unsigned long pixel = attributes.depth == 32 ? 0xFF000000ul | rgb : rgb;
        XSetWindowBackground(display, Window(window), pixel);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}

} // namespace bruneld
