#pragma once

// Turns profileSync requests into wire texts. With a worker, the encoding (icon files, JSON) runs
// on a thread of its own, so a large workspace never holds up the GUI thread: the texts come back
// on the GUI thread in the order they were asked for, and a request that a newer one overtakes
// before its encoding began is skipped, the newer one carrying the state the phone needs.
// Without a worker each text is encoded and delivered inside push() (tests).
//
// Made, used and destroyed on the GUI thread; `deliver` runs there, never after destruction.

#include "domain/epoch_time.h"
#include "domain/profile_bundle.h"
#include "infrastructure/signaling/encoded_text.h"
#include "shared/serial_worker.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bruneld {

class ProfileSyncEncoder;

class ProfileSyncPusher final
{
public:
    enum class Thread { caller, worker };
    using Deliver = std::function<void(EncodedText text)>;

    explicit ProfileSyncPusher(Thread thread = Thread::caller);
    // Drops what is still queued; nothing is delivered afterwards.
    ~ProfileSyncPusher();
    ProfileSyncPusher(const ProfileSyncPusher &) = delete;
    ProfileSyncPusher &operator=(const ProfileSyncPusher &) = delete;

    void push(ProfileBundle bundle, std::int64_t revision, std::string reason, TimePoint syncedAt, Deliver deliver);

private:
    // The tests' reads of the inner parts.
    friend struct ProfileSyncPusherParts;
    bool usesWorker() const { return m_worker.has_value(); }
    // Requests skipped because a newer one overtook them.
    std::int64_t skipped() const { return m_skipped.load(); }

    std::unique_ptr<ProfileSyncEncoder> m_encoder; // used on the worker only, when there is one
    QObject m_receiver;                            // on the GUI thread: deliveries die with it
    std::atomic<std::uint64_t> m_latest{0};
    std::atomic<std::int64_t> m_skipped{0};
    // Last: stopped before the members its jobs use.
    std::optional<SerialWorker> m_worker;
};

} // namespace bruneld
