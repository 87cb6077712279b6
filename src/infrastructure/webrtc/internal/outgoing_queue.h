#pragma once

// The texts one connection's data channel has not taken yet, sent in the order they came. A text
// above the channel's message size goes as fragments cut while it goes out. Sending stops while
// the channel buffers more than a high water mark and goes on at its next buffered-amount change;
// one turn of the event loop hands over a bounded amount, so other events get in between.
// Waiters learn when the queue has drained to their limit.
//
// Threads: GUI thread only. Later turns are posted to the connection's context object and die
// with it; waiters resume from an event of the application, also after the connection is gone.

#include "infrastructure/signaling/encoded_text.h"

#include <api/data_channel_interface.h>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace bruneld {

class FragmentSource;

class OutgoingQueue final
{
public:
    // Sends wait for the channel's buffer to drain below this before queuing more.
    static constexpr std::uint64_t highWaterBytes = 1024 * 1024;
    // Each Send waits for the network thread; one turn of the GUI thread's loop hands over at
    // most this much, then lets other events in before it goes on.
    static constexpr std::uint64_t bytesPerTurn = 256 * 1024;

    // `channelOpen` tells the waiters' release whether the channel still counts as open.
    OutgoingQueue(QObject *context, std::size_t fragmentBytes, std::function<bool()> channelOpen);
    ~OutgoingQueue();
    OutgoingQueue(const OutgoingQueue &) = delete;
    OutgoingQueue &operator=(const OutgoingQueue &) = delete;

    // The channel to send on; nothing goes out before. Null once the connection closes.
    void attach(webrtc::DataChannelInterface *channel) { m_channel = channel; }
    // The largest message the channel takes, known once it opens.
    void setFragmentBytes(std::size_t bytes) { m_fragmentBytes = bytes; }

    void push(std::string text);
    void push(EncodedText text);
    // Sends what the channel takes now.
    void pump();
    // Drops what was not sent (the channel closed).
    void clear();

    // What push() was given that is not yet on the wire: the queue plus, at most, what the
    // channel still buffers.
    std::uint64_t queuedBytes() const { return m_waitingBytes + m_bufferedAtMost; }
    // True once queuedBytes() is at most `limit` (at once when it already is), false when the
    // channel closes first.
    QCoro::Task<bool> waitForAtMost(std::uint64_t limit);
    // Releases the waiters whose limit is met, or all of them when the channel is no longer
    // open. They resume from a later event, never inside this call.
    void releaseWaiters();
    // Releases every waiter with false.
    void failWaiters();

private:
    struct Message
    {
        std::string bytes;
        bool binary = false;
        // A text above the channel's message size: its fragments are cut from it as they go
        // out, so the whole text is never copied into fragments at once.
        std::shared_ptr<FragmentSource> fragments;
    };
    struct Waiter
    {
        std::uint64_t limit = 0;
        std::function<void(bool)> resume;
    };

    void refreshBuffered();
    void resume(std::vector<Waiter> waiters, bool open);

    QObject *m_context;
    std::size_t m_fragmentBytes;
    std::function<bool()> m_channelOpen;
    webrtc::DataChannelInterface *m_channel = nullptr;
    std::deque<Message> m_messages;
    std::uint64_t m_waitingBytes = 0; // still in m_messages
    // At least what the channel still buffers: what it said when last asked plus what was sent
    // since. Asking is a call to the network thread, so it is made only near the high water.
    std::uint64_t m_bufferedAtMost = 0;
    bool m_turnPosted = false; // a later turn goes on sending
    std::vector<Waiter> m_waiters;
};

} // namespace bruneld
