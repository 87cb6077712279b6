#pragma once

// Just enough of a window manager for the focus tests on a display without one: it lists the
// given windows in _NET_CLIENT_LIST, names one in _NET_ACTIVE_WINDOW, and answers activation
// requests in the way the test asks for. Reads on its own thread and connection. Xlib-free.

#include <atomic>
#include <memory>
#include <vector>

namespace bruneld::testing {

class FakeWindowManager
{
public:
    enum class Answer {
        withTheWindow,    // names the requested window as the active one
        otherWindowFirst, // names another client first, then the requested window
        never,            // takes the request and does nothing
    };

    // Fails the construction (started() false) when another client manages the display.
    FakeWindowManager(std::vector<unsigned long> clients, unsigned long active, Answer answer);
    // Stops answering and removes its properties, so the display is unmanaged again.
    ~FakeWindowManager();

    bool started() const;
    int activationRequests() const;

    struct Private;

private:
    std::unique_ptr<Private> m_private;
};

} // namespace bruneld::testing
