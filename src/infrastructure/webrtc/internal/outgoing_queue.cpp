/*
 * Holds outgoing messages until the data channel has room and lets senders wait for the backlog to
 * shrink. A push queues and then calls pump(), which sends in order until the queue is empty, the
 * channel is full or the turn's share is used up. Waiters resume with true once the backlog is
 * within their limit, and with false when the channel is found closed or the queue is destroyed.
 */
#include "infrastructure/webrtc/internal/outgoing_queue.h"

#include "infrastructure/webrtc/internal/message_fragments.h"
#include "infrastructure/webrtc/internal/peer_observers.h"
#include "shared/runtime/completion.h"
#include "shared/runtime/log.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace bruneld {

OutgoingQueue::OutgoingQueue(QObject *context, std::size_t fragmentBytes, std::function<bool()> channelOpen)
    : m_context(context)
    , m_fragmentBytes(fragmentBytes)
    , m_channelOpen(std::move(channelOpen))
{
}

// A waiter left here would never resume.
OutgoingQueue::~OutgoingQueue()
{
    failWaiters();
}

void OutgoingQueue::push(std::string text)
{
    if (text.size() <= m_fragmentBytes) {
        m_waitingBytes += text.size();
        m_messages.push_back({std::move(text), false, nullptr});
        pump();
        return;
    }
    EncodedText pieces;
    pieces.append(std::move(text));
    push(std::move(pieces));
}

void OutgoingQueue::push(EncodedText text)
{
    m_waitingBytes += text.size();
    if (text.size() <= m_fragmentBytes) {
        m_messages.push_back({text.joined(), false, nullptr});
    } else {
        // A text above the negotiated maximum would make the library close the channel.
        m_messages.push_back({std::string(), true, std::make_shared<FragmentSource>(std::move(text), m_fragmentBytes)});
    }
    pump();
}

void OutgoingQueue::pump()
{
    // Without a channel the messages stay queued for a later pump.
    if (!m_channel)
        return;
    std::uint64_t sentThisTurn = 0;
    while (!m_messages.empty()) {
        if (sentThisTurn >= bytesPerTurn) {
            // The rest goes in a later turn, so a large message does not hold up the event loop.
            // m_turnPosted keeps several pump() calls from posting more than one such turn.
            if (!m_turnPosted) {
                m_turnPosted = true;
                QMetaObject::invokeMethod(
                    m_context,
                    [this] {
                        m_turnPosted = false;
                        pump();
                        releaseWaiters();
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        Message &next = m_messages.front();
        // A fragment's size is not known until it is cut, so the maximum is assumed.
        const std::uint64_t size = next.fragments ? m_fragmentBytes : next.bytes.size();
        // m_bufferedAtMost is an upper estimate, raised with each send; the channel is asked for
        // the real amount only when the estimate would pass the mark.
        if (m_bufferedAtMost + size > highWaterBytes) {
            m_bufferedAtMost = m_channel->buffered_amount();
            if (m_bufferedAtMost > highWaterBytes)
                return; // resumed by the channel's next buffered-amount change
        }
        std::string fragment;
        if (next.fragments)
            fragment = next.fragments->next();
        const std::string &bytes = next.fragments ? fragment : next.bytes;
        const webrtc::DataBuffer buffer(rtc::CopyOnWriteBuffer(bytes.data(), bytes.size()), next.binary);
        if (!m_channel->Send(buffer)) {
            logLine(rtcLogTag,
                    "Data channel refused a message; dropping " + std::to_string(m_messages.size()) + " queued");
            // next and bytes refer into the queue, so nothing may use them after this.
            clear();
            return;
        }
        // Fragment headers count here but not at push, so the clamp keeps the unsigned sum from
        // wrapping: a 30-byte text alone in 16-byte fragments subtracts 16, 14 and 0 rather than
        // 41.
        m_waitingBytes -= std::min<std::uint64_t>(m_waitingBytes, bytes.size());
        m_bufferedAtMost += bytes.size();
        sentThisTurn += bytes.size();
        if (!next.fragments || next.fragments->done())
            m_messages.pop_front();
    }
}

void OutgoingQueue::clear()
{
    m_messages.clear();
    m_waitingBytes = 0;
}

void OutgoingQueue::refreshBuffered()
{
    if (m_channel)
        m_bufferedAtMost = m_channel->buffered_amount();
}

QCoro::Task<bool> OutgoingQueue::waitForAtMost(std::uint64_t limit)
{
    // The estimate may be stale and too high, so the channel is asked before settling to wait.
    if (queuedBytes() > limit)
        refreshBuffered();
    if (queuedBytes() <= limit)
        co_return true;
    Completion<bool> done;
    m_waiters.push_back({.limit = limit, .resume = [done](bool open) { done.resolve(open); }});
    // The queue may be gone when this resumes: nothing of it is touched after.
    co_return co_await done;
}

void OutgoingQueue::releaseWaiters()
{
    if (m_waiters.empty())
        return;
    if (!m_channelOpen()) {
        failWaiters();
        return;
    }
    refreshBuffered();
    const std::uint64_t queued = queuedBytes();
    std::vector<Waiter> released;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (queued <= it->limit) {
            released.push_back(std::move(*it));
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    resume(std::move(released), true);
}

void OutgoingQueue::failWaiters()
{
    std::vector<Waiter> released = std::move(m_waiters);
    m_waiters.clear();
    resume(std::move(released), false);
}

void OutgoingQueue::resume(std::vector<Waiter> waiters, bool open)
{
    // Posted to the application, not to the context, so that waiters resume even after the context
    // is gone, and outside the code that released them.
    for (Waiter &waiter : waiters)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [resume = std::move(waiter.resume), open] { resume(open); },
            Qt::QueuedConnection);
}

} // namespace bruneld
