/*
 * Claims substructure redirection on the root window, publishes the client list and the active
 * window, then leaves the X connection to a thread that answers activation messages and map
 * requests. The constructor uses the connection before that thread starts and the destructor after
 * joining it, so the two never use it at once. Meanwhile other threads can read the atomic request
 * count.
 */
#include "fake_window_manager.h"

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace bruneld::testing {
namespace {

// File-wide because an Xlib error handler gets no user pointer; the constructor clears it before
// each attempt.
bool redirectRefused = false;

int noteError(Display *, XErrorEvent *error)
{
    if (error->error_code == BadAccess)
        redirectRefused = true;
    return 0;
}

} // namespace

struct FakeWindowManager::Private
{
    Display *display = nullptr;
    std::vector<unsigned long> clients;
    Answer answer = Answer::withTheWindow;
    std::atomic<int> requests{0};
    std::atomic<bool> stop{false};
    bool started = false;
    std::thread reader;

    Atom atom(const char *name) const { return XInternAtom(display, name, False); }
    Window root() const { return DefaultRootWindow(display); }

    void setActive(unsigned long window)
    {
        // Xlib reads format 32 data as an array of long, even where long has 64 bits.
        const long value = long(window);
        XChangeProperty(display, root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
        XFlush(display);
    }

    void answerActivation(unsigned long window)
    {
        // Counted before the answer is chosen, so Answer::never counts too.
        ++requests;
        if (answer == Answer::never)
            return;
        // With clients {10, 20} and a request for 20, this names 10, waits 50 ms, then names 20.
        // If no other client exists, only the wait comes first.
        if (answer == Answer::otherWindowFirst) {
            for (const auto client : clients)
                if (client != window) {
                    setActive(client);
                    break;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        setActive(window);
    }

    void run()
    {
        while (!stop) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == atom("_NET_ACTIVE_WINDOW"))
                    answerActivation(event.xclient.window);
                else if (event.type == MapRequest)
                    XMapWindow(display, event.xmaprequest.window);
            }
            // The 20 ms limit lets the loop notice stop even when no event arrives.
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 20);
        }
    }
};

FakeWindowManager::FakeWindowManager(std::vector<unsigned long> clients, unsigned long active, Answer answer)
    : m_private(std::make_unique<Private>())
{
    auto &d = *m_private;
    d.clients = std::move(clients);
    d.answer = answer;
    d.display = XOpenDisplay(nullptr);
    if (!d.display)
        return;
    redirectRefused = false;
    auto *previous = XSetErrorHandler(noteError);
    // Only one client may redirect the root's children: the window manager.
    XSelectInput(d.display, d.root(), SubstructureRedirectMask | SubstructureNotifyMask);
    // XSelectInput only queues its request; the sync brings any BadAccess back while noteError is
    // still installed.
    XSync(d.display, False);
    XSetErrorHandler(previous);
    if (redirectRefused)
        return;
    std::vector<long> ids(d.clients.begin(), d.clients.end());
    XChangeProperty(d.display, d.root(), d.atom("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(ids.data()), int(ids.size()));
    d.setActive(active);
    XSync(d.display, False);
    d.started = true;
    // The captured reference stays valid because the destructor joins the thread before m_private
    // is freed.
    d.reader = std::thread([&d] { d.run(); });
}

FakeWindowManager::~FakeWindowManager()
{
    auto &d = *m_private;
    if (d.reader.joinable()) {
        d.stop = true;
        d.reader.join();
    }
    if (!d.display)
        return;
    XDeleteProperty(d.display, d.root(), d.atom("_NET_CLIENT_LIST"));
    XDeleteProperty(d.display, d.root(), d.atom("_NET_ACTIVE_WINDOW"));
    XSync(d.display, False);
    XCloseDisplay(d.display);
}

bool FakeWindowManager::started() const
{
    return m_private->started;
}

int FakeWindowManager::activationRequests() const
{
    return m_private->requests;
}

} // namespace bruneld::testing
