/*
 * Puts a black override-redirect window on screen through its own X connection, which the
 * destructor closes. The constructor and hide() end in XSync, so the server has processed the
 * change when they return.
 */
#include "cover_window.h"

#include <stdexcept>

#include <X11/Xlib.h>

namespace bruneld::testing {

struct CoverWindow::Private
{
    Display *display = nullptr;
    Window window = 0;
};

CoverWindow::CoverWindow(int x, int y, int width, int height) : m_private(std::make_unique<Private>())
{
    Display *display = XOpenDisplay(nullptr);
    // Throwing here means the destructor never runs, so it can use the display without a null
    // check.
    if (!display)
        throw std::runtime_error("no X display");
    m_private->display = display;
    XSetWindowAttributes attributes{};
    // The server maps such a window directly, sending no MapRequest to a window manager.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    m_private->window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, m_private->window);
    XSync(display, False);
}

CoverWindow::~CoverWindow()
{
    XDestroyWindow(m_private->display, m_private->window);
    XCloseDisplay(m_private->display);
}

void CoverWindow::hide()
{
    XUnmapWindow(m_private->display, m_private->window);
    XSync(m_private->display, False);
}

} // namespace bruneld::testing
