#pragma once

// Whether an X window is fully covered by other windows, from the server's VisibilityNotify
// events. Qt's xcb plugin does not select them for ordinary top-level windows, so this watch
// selects them on a connection of its own (X keeps each client's event mask apart, so Qt's own
// selection on the window is left as it is). This header includes no X11 header.

#include <memory>

namespace bruneld {

class X11VisibilityWatch
{
public:
    virtual ~X11VisibilityWatch() = default;

    // The connection's file descriptor: readable when events have come.
    virtual int fileDescriptor() const = 0;
    // Reads every event that has come, without waiting; true when fullyObscured() changed.
    virtual bool readEvents() = 0;
    // True from a "fully obscured" notice until any other; false before the first notice.
    virtual bool fullyObscured() const = 0;
};

// Null when the display cannot be opened. displayName null: $DISPLAY.
std::unique_ptr<X11VisibilityWatch> watchX11Visibility(unsigned long window, const char *displayName = nullptr);

} // namespace bruneld
