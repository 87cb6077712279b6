#pragma once

// A top-level X window that records the input it receives, read on its own thread and its own
// connection so remapped keys are looked up while their mapping still holds. Xlib-free header.

#include <memory>
#include <string>
#include <vector>

namespace bruneld::testing {

struct ObservedEvent
{
    enum class Type { keyPress, keyRelease, buttonPress, buttonRelease };
    Type type;
    std::string keysym;     // keys: the keysym with the event's modifiers applied
    std::string text;       // keys: the character typed, UTF-8, "" for none
    unsigned modifiers = 0; // keys: 1 shift, 4 control, 8 alt (X state bits)
    int button = 0;
    unsigned long serverTime = 0; // milliseconds
};

class ObserverWindow
{
public:
    explicit ObserverWindow(const std::string &title);
    ~ObserverWindow();

    unsigned long windowId() const;
    // The window's centre in root coordinates.
    void centre(int &x, int &y) const;
    std::vector<ObservedEvent> events() const;
    // Waits (up to the timeout) until at least `count` events arrived.
    bool waitForEvents(std::size_t count, int timeoutMs) const;
    void clear();

    struct Private;

private:
    std::unique_ptr<Private> m_private;
};

// Helpers on the test's own connection.
bool waitForWindowManager(int timeoutMs);
void pointerPosition(int &x, int &y);
void warpPointer(int x, int y);
unsigned long activeWindow();
// Another client's doings: a new title for a window; a request to the window manager to make a
// window the active one.
void setWindowTitle(unsigned long window, const std::string &title);
void requestActiveWindow(unsigned long window);
unsigned long inputFocus();

} // namespace bruneld::testing
