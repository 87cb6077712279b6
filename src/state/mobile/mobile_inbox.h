#pragma once

// The host's data-channel messages in arrival order. A profile sync is read on a worker (it may
// be tens of MiB); the messages after it wait until it is read, so the owner handles every
// message in the order it came. A handler that throws drops that message only (logged).
//
// Threads: GUI thread; the profile sync's reading on a worker.

#include "infrastructure/signaling/envelope.h"
#include "state/mobile/mobile_sync_bodies.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace bruneld {

class TimerSource;

class MobileInbox final : public QObject
{
    Q_OBJECT

public:
    // The body read on the worker, or why it did not read.
    using ParsedProfileSync = std::variant<ProfileSyncBody, std::string>;

    // One message in its turn: a profile sync comes as its parsed body, every other as itself.
    struct Item
    {
        DataMessageType type{};
        // Null for a profileSync: its parse job holds the message, so the worker frees it.
        std::shared_ptr<const DataChannelMessage> message;
        bool ready = false;
        std::optional<ParsedProfileSync> profileSync{};
    };
    using Handler = std::function<void(Item &item)>;

    MobileInbox(TimerSource &timers, Handler handler, QObject *parent = nullptr);

    void push(const std::shared_ptr<const DataChannelMessage> &message);
    // Forgets every waiting message; a profile sync still being read is freed on its worker.
    void clear() { m_queue.clear(); }

private:
    void drain();

    TimerSource &m_timers;
    Handler m_handler;
    std::deque<std::shared_ptr<Item>> m_queue;
};

} // namespace bruneld
