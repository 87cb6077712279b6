// What the phone does with the host's data-channel messages: profiles, action results, timers.

#include "state/mobile_state.h"

#include "domain/json_values.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>
#include <variant>

namespace bruneld {

namespace {

constexpr char kTag[] = "Mobile";

using ParsedProfileSync = std::variant<ProfileSyncBody, std::string>;

// On a worker. The parsed message can be tens of MiB of JSON nodes: when this job holds the last
// reference, it is freed here rather than on the GUI thread.
ParsedProfileSync parseProfileSync(std::shared_ptr<const DataChannelMessage> message, TimePoint now)
{
    ParsedProfileSync parsed;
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

// Replaced profiles may hold the last references to a whole sync's worth of actions and images;
// a worker frees them.
void releaseOnWorker(std::vector<ProfilePtr> profiles, ProfilePtr active)
{
    if (profiles.empty() && !active)
        return;
    (void)QtConcurrent::run([profiles = std::move(profiles), active = std::move(active)]() mutable {
        profiles.clear();
        active.reset();
    });
}

} // namespace

// One received message in its place in the arrival order.
struct MobileState::PendingMessage
{
    DataMessageType type{};
    // Null for a profileSync: its parse job holds the message, so the worker frees it.
    std::shared_ptr<const DataChannelMessage> message;
    bool ready = false;
    std::optional<ParsedProfileSync> profileSync{};
};

void MobileState::enqueueDataMessage(const std::shared_ptr<const DataChannelMessage> &message)
{
    if (!message)
        return;
    auto pending = std::make_shared<PendingMessage>();
    pending->type = message->type;
    m_dataQueue.push_back(pending);
    if (message->type != DataMessageType::profileSync) {
        pending->message = message;
        pending->ready = true;
        drainDataMessages();
        return;
    }
    // The profiles are read on a worker from the shared message; the GUI thread applies the
    // result once every earlier message has been handled.
    auto *watcher = new QFutureWatcher<ParsedProfileSync>(this);
    const std::weak_ptr<PendingMessage> slot = pending;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, slot] {
        watcher->deleteLater();
        // Taken, not copied: the future keeps nothing that the GUI thread frees later.
        QFuture<ParsedProfileSync> future = watcher->future();
        ParsedProfileSync parsed = future.resultCount() > 0
                                       ? future.takeResult()
                                       : ParsedProfileSync(std::string("the profiles were not read"));
        const std::shared_ptr<PendingMessage> held = slot.lock();
        if (!held) { // dropped by a disconnect meanwhile
            if (auto *body = std::get_if<ProfileSyncBody>(&parsed); body && body->profiles)
                releaseOnWorker(std::move(*body->profiles), nullptr);
            return;
        }
        held->profileSync = std::move(parsed);
        held->ready = true;
        drainDataMessages();
    });
    watcher->setFuture(QtConcurrent::run(parseProfileSync, message, m_timers.now()));
}

void MobileState::drainDataMessages()
{
    while (!m_dataQueue.empty() && m_dataQueue.front()->ready) {
        const std::shared_ptr<PendingMessage> next = m_dataQueue.front();
        m_dataQueue.pop_front();
        try {
            handleDataMessage(*next);
        } catch (const std::exception &error) {
            logLine(kTag, "Dropped " + logForm(next->type) + ": " + error.what());
        } catch (...) {
            logLine(kTag, "Dropped " + logForm(next->type));
        }
    }
}

void MobileState::handleDataMessage(PendingMessage &pending)
{
    logLine(kTag, "Data message: " + std::string(name(pending.type)));
    if (pending.type == DataMessageType::profileSync) {
        if (!pending.profileSync)
            return;
        if (const auto *failure = std::get_if<std::string>(&*pending.profileSync))
            throw MobileBodyError(*failure);
        applyProfileSync(std::move(std::get<ProfileSyncBody>(*pending.profileSync)));
        return;
    }
    if (!pending.message)
        return;
    const DataChannelMessage &message = *pending.message;
    switch (message.type) {
    case DataMessageType::actionResult:
        applyActionResult(readActionResultBody(message.data));
        return;
    case DataMessageType::timerSync:
        applyTimerSync(readTimerSyncBody(message.data));
        return;
    case DataMessageType::transferStatus:
        handleTransferStatus(message.data);
        return;
    default:
        return; // the phone reads nothing else
    }
}

void MobileState::applyProfileSync(ProfileSyncBody body)
{
    if (body.droppedImages > 0)
        logLine(kTag, "Left out " + std::to_string(body.droppedImages) + " inline images over "
                          + std::to_string(kMaxInlineImageBytes) + " bytes or beyond "
                          + std::to_string(kMaxInlineImageBytesPerSync) + " bytes in one sync");
    std::string wantedId = body.wantedProfileId;
    if (wantedId.empty() && m_activeProfile)
        wantedId = m_activeProfile->id;
    if (body.profiles) {
        releaseOnWorker(std::exchange(m_profiles, std::move(*body.profiles)), std::exchange(m_activeProfile, nullptr));
        m_activeProfile = m_profiles.empty() ? nullptr : resolveActiveProfile(wantedId, m_profiles);
        if (body.singleProfile)
            m_activeProfile = m_profiles.front();
    }
    const std::int64_t revision = std::max(m_syncRevision.revision, body.revision.value_or(m_syncRevision.revision));
    m_syncRevision = m_syncRevision.copyWith(revision, m_timers.now());
    persistProfileBundle();
    notify();
}

void MobileState::applyActionResult(const ActionResultBody &body)
{
    m_lastExecution = ActionExecution{
        .label = !body.message.empty() ? body.message : body.actionId,
        .at = m_timers.now(),
        .success = body.success,
    };
    notify();
}

std::string MobileState::timerLabelFor(const std::string &profileId, const std::string &actionId) const
{
    for (const ProfilePtr &profile : m_profiles) {
        if (profile->id != profileId)
            continue;
        for (const ActionDefinition &action : profile->actions) {
            if (action.id != actionId)
                continue;
            const std::string label = readText(action.payload, "label", Trim::yes, "");
            return label.empty() ? action.label : label;
        }
        break;
    }
    return actionId;
}

void MobileState::applyTimerSync(const TimerSyncBody &body)
{
    if (body.replace)
        m_timerRuntimes.clear();
    std::size_t dropped = 0;
    for (const TimerSyncEntry &entry : body.entries) {
        const auto held = m_timerRuntimes.find(entry.key);
        if (entry.clear) {
            if (held != m_timerRuntimes.end())
                m_timerRuntimes.erase(held);
            continue;
        }
        const auto finished = [](const Json &runtime) {
            const Json *flag = findKey(runtime, "runtimeIsFinished");
            return flag && flag->is_boolean() && flag->get<bool>();
        };
        const bool wasFinished = held != m_timerRuntimes.end() && finished(held->second);
        const bool isFinished = finished(entry.runtime);
        if (held != m_timerRuntimes.end())
            held->second = entry.runtime;
        else if (m_timerRuntimes.size() < kMaxSyncedTimers)
            m_timerRuntimes.emplace(entry.key, entry.runtime);
        else {
            ++dropped;
            continue;
        }
        // A full sync never alerts: only a single update that turns a timer finished does.
        if (!body.replace && isFinished && !wasFinished) {
            ++m_timerCompletionCount;
            m_lastTimerCompletion = TimerCompletionNotification{
                .sequence = m_timerCompletionCount,
                .label = timerLabelFor(entry.profileId, entry.actionId),
            };
        }
    }
    if (dropped > 0)
        logLine(kTag, "Dropped " + std::to_string(dropped) + " timers beyond " + std::to_string(kMaxSyncedTimers));
    notify();
}

} // namespace bruneld
