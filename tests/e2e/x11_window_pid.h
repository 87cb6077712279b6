#pragma once

// The process that owns an X window. For the Xlib files only: their macros clash with Qt's headers.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace bruneld::test {

// The window's _NET_WM_PID, -1 when it has none.
inline long windowPid(Display *display, Window window)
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

} // namespace bruneld::test
