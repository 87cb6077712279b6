/*
 * Injects pointer and key events into the X server over a private display connection that lives as
 * long as the object. Public senders queue their events and finish with flush(), so ok() must be
 * true before the first of them is called.
 */
#include "x_test_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace bruneld::testing {

XTestInput::XTestInput() : m_display(XOpenDisplay(nullptr))
{
    int event = 0, error = 0, major = 0, minor = 0;
    // Closing and nulling here lets one pointer stand for both failures and keeps the destructor
    // from closing twice.
    if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

XTestInput::~XTestInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestInput::flush()
{
    // Taken by the server before the test goes on to wait for what the program does with it.
    XSync(m_display, False);
}

void XTestInput::moveTo(int x, int y)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    flush();
}

void XTestInput::wheel(int notches)
{
    const unsigned button = notches > 0 ? 5 : 4;
    // wheel(5) sends five press and release pairs of button 5, wheel(-2) two of button 4, wheel(0)
    // none.
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    }
    flush();
}

void XTestInput::press(int button)
{
    XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
    flush();
}

void XTestInput::release(int button)
{
    XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    flush();
}

void XTestInput::click(int x, int y)
{
    // Button events carry no position, so the pointer has to move first.
    moveTo(x, y);
    press();
    // A press and release in one instant is no click a person makes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release();
}

void XTestInput::key(const std::string &keysym, bool down)
{
    const KeySym symbol = XStringToKeysym(keysym.c_str());
    // An unknown name and a keysym missing from the keyboard mapping both end as code 0, and throw
    // before anything is sent. The keycode drops the shift level, so callers hold "Shift_L"
    // themselves.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(m_display, symbol);
    if (code == 0)
        throw std::invalid_argument("no key for " + keysym);
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    flush();
}

} // namespace bruneld::testing
