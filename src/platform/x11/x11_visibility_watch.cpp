#include "platform/x11/x11_visibility_watch.h"

// Xlib last: its macros (None, Bool, Status) must not reach any other header.
#include <X11/Xlib.h>

namespace bruneld {
namespace {

// The watched window may be destroyed before the watch: its BadWindow must not end the process
// through Xlib's default handler.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

class Watch final : public X11VisibilityWatch
{
public:
    Watch(Display *display, Window window) : m_display(display), m_window(window)
    {
        XSelectInput(m_display, m_window, VisibilityChangeMask);
        XFlush(m_display);
    }
    ~Watch() override { XCloseDisplay(m_display); }

    int fileDescriptor() const override { return ConnectionNumber(m_display); }

    bool readEvents() override
    {
        const bool before = m_obscured;
        while (XEventsQueued(m_display, QueuedAfterReading) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == VisibilityNotify && event.xvisibility.window == m_window)
                m_obscured = event.xvisibility.state == VisibilityFullyObscured;
        }
        return m_obscured != before;
    }

    bool fullyObscured() const override { return m_obscured; }

private:
    Display *m_display;
    Window m_window;
    bool m_obscured = false;
};

} // namespace

std::unique_ptr<X11VisibilityWatch> watchX11Visibility(unsigned long window, const char *displayName)
{
    Display *display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    XSetErrorHandler(ignoreXError);
    return std::make_unique<Watch>(display, Window(window));
}

} // namespace bruneld
