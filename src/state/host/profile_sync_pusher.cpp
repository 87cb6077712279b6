#include "state/host/profile_sync_pusher.h"

#include "shared/runtime/log.h"
#include "state/host/profile_sync_body.h"

#include <QMetaObject>

#include <exception>
#include <limits>
#include <utility>

namespace bruneld {

ProfileSyncPusher::ProfileSyncPusher(Thread thread) : m_encoder(std::make_unique<ProfileSyncEncoder>())
{
    if (thread == Thread::worker)
        m_worker.emplace(QStringLiteral("profile sync"), "Host");
}

ProfileSyncPusher::~ProfileSyncPusher()
{
    if (!m_worker)
        return;
    // Every queued request now counts as overtaken and ends at once; the one running finishes
    // first, and what it hands back dies with m_receiver undelivered.
    m_latest.store(std::numeric_limits<std::uint64_t>::max());
    m_worker.reset();
}

void ProfileSyncPusher::push(ProfileBundle bundle, std::int64_t revision, std::string reason, TimePoint syncedAt,
                             Deliver deliver)
{
    if (!m_worker) {
        deliver(m_encoder->encode(bundle, revision, reason, syncedAt));
        return;
    }
    const std::uint64_t ticket = ++m_latest;
    auto job = [this, ticket, bundle = std::move(bundle), revision, reason = std::move(reason), syncedAt,
                deliver = std::move(deliver)]() mutable {
        if (m_latest.load() != ticket) {
            ++m_skipped;
            return;
        }
        EncodedText text;
        try {
            text = m_encoder->encode(bundle, revision, reason, syncedAt);
        } catch (const std::exception &error) {
            logLine("Host", std::string("Could not encode profileSync: ") + error.what());
            return;
        }
        // Freed here, not on the GUI thread: a large bundle takes a while to free.
        bundle = {};
        QMetaObject::invokeMethod(
            &m_receiver, [deliver = std::move(deliver), text = std::move(text)]() mutable { deliver(std::move(text)); },
            Qt::QueuedConnection);
    };
    m_worker->post(std::move(job));
}

} // namespace bruneld
