/*
 * Queues tasks from other threads into a context object's event loop and contains what their
 * handlers throw.
 */
#include "infrastructure/webrtc/internal/mailbox.h"

#include "shared/runtime/log.h"

#include <QMetaObject>

#include <exception>
#include <string>

namespace bruneld {

void runPeerHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        logLine(rtcLogTag, std::string("Peer event handler failed: ") + error.what());
    } catch (...) {
        logLine(rtcLogTag, "Peer event handler failed");
    }
}

void Mailbox::post(std::function<void()> task)
{
    // Holding the lock through the posting means that once close() has returned, no post can still
    // be using the context.
    std::lock_guard lock(m_mutex);
    if (!m_context)
        return;
    // The task carries its own copy of the owner check, so it needs nothing of the mailbox when it
    // runs.
    QMetaObject::invokeMethod(
        m_context,
        [owner = m_owner, task = std::move(task)] {
            owner.check("the WebRTC mailbox's delivery");
            runPeerHandler(task);
        },
        Qt::QueuedConnection);
}

void Mailbox::close()
{
    std::lock_guard lock(m_mutex);
    m_context = nullptr;
}

} // namespace bruneld
