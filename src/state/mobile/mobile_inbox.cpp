#include "state/mobile/mobile_inbox.h"

#include "shared/off_thread.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/log_tags.h"
#include "state/mobile/mobile_profiles.h"

#include <exception>

namespace bruneld {

namespace {

// On a worker. The parsed message can be tens of MiB of JSON nodes: when this job holds the last
// reference, it is freed here rather than on the GUI thread.
MobileInbox::ParsedProfileSync parseProfileSync(std::shared_ptr<const DataChannelMessage> message, TimePoint now)
{
    MobileInbox::ParsedProfileSync parsed;
    try {
        parsed = readProfileSyncBody(message->data, now);
    } catch (const std::exception &error) {
        parsed = std::string(error.what());
    } catch (...) {
        parsed = std::string("unknown error");
    }
    message.reset();
    return parsed;
}

} // namespace

MobileInbox::MobileInbox(TimerSource &timers, Handler handler, QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_handler(std::move(handler))
{
}

void MobileInbox::push(const std::shared_ptr<const DataChannelMessage> &message)
{
    if (!message)
        return;
    auto pending = std::make_shared<Item>();
    pending->type = message->type;
    m_queue.push_back(pending);
    if (message->type != DataMessageType::profileSync) {
        pending->message = message;
        pending->ready = true;
        drain();
        return;
    }
    // The profiles are read on a worker from the shared message; the GUI thread applies the
    // result once every earlier message has been handled.
    const std::weak_ptr<Item> slot = pending;
    offThreadThen(
        this,
        [message, now = m_timers.now()]() mutable -> ParsedProfileSync {
            // Every profileSync gets its result, so the messages behind it are never held up.
            try {
                return parseProfileSync(std::move(message), now);
            } catch (...) {
                return std::string("the profiles were not read");
            }
        },
        [this, slot](ParsedProfileSync parsed) {
            const std::shared_ptr<Item> held = slot.lock();
            if (!held) { // dropped by a clear meanwhile
                if (auto *body = std::get_if<ProfileSyncBody>(&parsed); body && body->profiles)
                    releaseProfilesOnWorker(std::move(*body->profiles), nullptr);
                return;
            }
            held->profileSync = std::move(parsed);
            held->ready = true;
            drain();
        },
        kMobileTag);
}

void MobileInbox::drain()
{
    while (!m_queue.empty() && m_queue.front()->ready) {
        const std::shared_ptr<Item> next = m_queue.front();
        m_queue.pop_front();
        try {
            m_handler(*next);
        } catch (const std::exception &error) {
            logLine(kMobileTag, "Dropped " + logForm(next->type) + ": " + error.what());
        } catch (...) {
            logLine(kMobileTag, "Dropped " + logForm(next->type));
        }
    }
}

} // namespace bruneld
