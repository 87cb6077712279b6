#pragma once

// How a connection's events cross from the WebRTC library's threads to the GUI thread.

#include "shared/runtime/thread_affinity.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace bruneld {

inline constexpr char rtcLogTag[] = "Rtc";

// Runs a GUI-side handler of a peer event; its failure is logged and dropped, never passed to
// the event loop.
void runPeerHandler(const std::function<void()> &handler);

// Hands work from the library's threads to the GUI thread, into the context object of one
// connection. Closing it drops everything posted afterwards; deleting the context drops
// what was posted before. Each task runs through runPeerHandler, on the thread that made the
// mailbox (the thread check fails when the context lives on another).
class Mailbox
{
public:
    explicit Mailbox(QObject *context) : m_context(context) {}

    // Any thread.
    void post(std::function<void()> task);
    void close();

private:
    std::mutex m_mutex;
    QObject *m_context;
    ThreadAffinity m_owner;
};

using MailboxPtr = std::shared_ptr<Mailbox>;

} // namespace bruneld
