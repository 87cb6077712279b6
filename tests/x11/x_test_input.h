#pragma once

// Real input on the X display in $DISPLAY through XTest, as a user's mouse and keyboard give it:
// the events reach the program through the X server, its window manager and Qt's xcb input.
// Free of Qt, so Xlib's macros stay out of the tests that use it.

#include <string>

struct _XDisplay;

namespace bruneld::testing {

class XTestInput
{
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    // False without a display or without the XTest extension.
    bool ok() const { return m_display != nullptr; }

    void moveTo(int x, int y);
    // Notches of the wheel at the pointer: positive down (button 5), negative up (button 4).
    void wheel(int notches);
    void press(int button = 1);
    void release(int button = 1);
    void click(int x, int y);
    // A key by its X keysym name ("Shift_L", "1", "equal", "q"), down or up.
    void key(const std::string &keysym, bool down);

private:
    void flush();

    _XDisplay *m_display = nullptr;
};

} // namespace bruneld::testing
