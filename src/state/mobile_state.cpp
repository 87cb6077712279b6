/*
 * Joins the phone's profiles, message inbox, uploads and peer session into one object, and emits
 * changed when the screens should look again. Messages run from the session's hook into the inbox,
 * which hands them back to handleDataMessage; from there they update the profiles, the timer
 * runtimes, an upload or the last result. Calls from the screens go the other way, out through the
 * session or the uploads. Storage is attached separately, and has to be there before
 * restoreStoredProfiles can load anything.
 */
#include "state/mobile_state.h"

#include "infrastructure/persistence/mobile_storage.h"
#include "infrastructure/signaling/signaling_client.h"
#include "platform/memory_release.h"
#include "shared/media/material_icons.h"
#include "shared/off_thread.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/log_tags.h"
#include "state/mobile/phone_peer_session.h"

#include <exception>

namespace bruneld {

namespace {

// The preview's payload is the stored one merged with the action's timer runtime, so the
// definition itself stays untouched. The icon is the code point of the entry the lookup returns,
// not necessarily the stored number.
ActionButtonPreview toActionPreview(const ActionDefinition &action, const Json *runtime)
{
    return ActionButtonPreview{
        .id = action.id,
        .label = action.label,
        .icon = materialIconForCodePoint(static_cast<std::uint32_t>(action.iconCodePoint)).codePoint,
        .color = static_cast<std::uint32_t>(action.accentValue),
        .kind = std::string(name(action.kind)),
        .disabled = !action.isEnabled,
        .payload = mergeTimerRuntimePayload(action.payload, runtime),
        .imagePath = action.imagePath,
        .rivePath = action.rivePath,
        .hapticPattern = action.hapticPattern,
        .onDoubleTapActionId = action.onDoubleTapActionId,
        .onLongPressActionId = action.onLongPressActionId,
        .onSwipeUpActionId = action.onSwipeUpActionId,
        .onSwipeDownActionId = action.onSwipeDownActionId,
        .onSwipeLeftActionId = action.onSwipeLeftActionId,
        .onSwipeRightActionId = action.onSwipeRightActionId,
    };
}

} // namespace

// The parts don't know each other; they meet in these lambdas, which go through this object when
// they are called. The uploads therefore see the peer and status of that moment, not those at
// construction.
MobileState::MobileState(std::optional<Profile> activeProfile, std::optional<HostIdentity> hostIdentity,
                         std::vector<Profile> profiles, SyncRevision revision, TimerSource &timers, Options options,
                         QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_profiles(std::move(activeProfile), std::move(profiles), revision, timers)
    , m_inbox(timers, [this](MobileInbox::Item &item) { handleDataMessage(item); })
    , m_uploads(
          timers, [this] { return m_session.peer(); },
          [this] { return m_session.status() == ConnectionStatus::connected; }, [this] { notify(); })
    , m_session(
          std::move(hostIdentity), timers, std::move(options.makeSignalingClient), std::move(options.makePeerSession),
          MobileSession::Hooks{
              .changed = [this] { notify(); },
              .message = [this](const std::shared_ptr<const DataChannelMessage> &message) { m_inbox.push(message); },
              .channelReset = [this] { m_inbox.clear(); },
              .ended =
                  [this] {
                      // Both belong to the session that ended: timer runtimes would otherwise
                      // still show in the next snapshot, and waiting uploads would have no host
                      // left to confirm them.
                      m_timerRuntimes.clear();
                      m_uploads.failPending();
                  },
              .hostConnectionNotStored = [this] { noteStorageFailure(StorageFailureNotice::Kind::hostConnection); },
              .accepted = [this](const HostIdentity &host) { followAcceptingHost(host); },
          })
{
}

MobileState::~MobileState()
{
    // The handler set in setStorage captures this object, and the storage is only pointed to, so
    // it may live on and call it.
    if (m_storage)
        m_storage->setWriteFailureHandler({});
}

void MobileState::notify()
{
    Q_EMIT changed();
}

void MobileState::setStorage(MobileStorage *storage)
{
    // The storage being replaced must no longer report here. The same storage set again is
    // skipped, since its handler is simply set anew below; null detaches without a successor.
    if (m_storage && m_storage != storage)
        m_storage->setWriteFailureHandler({});
    m_storage = storage;
    m_profiles.setStorage(storage);
    m_session.setStorage(storage);
    if (storage)
        storage->setWriteFailureHandler([this] {
            // On the writer's thread: posted, and dropped when the state has gone meanwhile.
            QMetaObject::invokeMethod(
                this, [this] { noteStorageFailure(StorageFailureNotice::Kind::profileCache); }, Qt::QueuedConnection);
        });
}

void MobileState::releaseMemoryAfterLargeSync()
{
    // Once the screens have let go of the profiles this sync replaced; a burst of syncs trims once.
    m_memoryRelease = m_timers.singleShot(memoryReleaseDelay, [this] {
        // The trim runs on another thread and nobody awaits it. Its lambda captures nothing, so it
        // may outlast this object.
        m_memoryRelease.reset();
        (void)offThread([] { releaseFreedMemory(); });
    });
}

void MobileState::noteStorageFailure(StorageFailureNotice::Kind kind)
{
    // Only the first failure of a kind gets past here. If profileCache fails, then hostConnection,
    // then profileCache again, the notices are numbered 1 and 2 and the third failure changes
    // nothing, not even the screens.
    if (!m_toldStorageFailures.insert(kind).second)
        return;
    const std::int64_t sequence = m_lastStorageFailure ? m_lastStorageFailure->sequence + 1 : 1;
    m_lastStorageFailure = StorageFailureNotice{.sequence = sequence, .kind = kind};
    notify();
}

// False without a storage too, so the answer means something only after setStorage.
bool MobileState::secretsKeptForThisRunOnly() const
{
    return m_storage && !m_storage->secretsPersist();
}

bool MobileState::pairingKeyUnreadable() const
{
    // A last host is stored but no device token comes back, while secrets do not persist. The
    // stored host is what tells this from a phone that has no pairing to lose.
    return m_storage && !m_storage->secretsPersist() && !m_storage->deviceToken() && m_storage->loadLastHost();
}

void MobileState::restoreProfiles(std::vector<Profile> profiles, const std::optional<std::string> &activeProfileId,
                                  std::optional<HostIdentity> host)
{
    m_profiles.restore(std::move(profiles), activeProfileId, std::move(host));
    notify();
}

void MobileState::restoreStoredProfiles()
{
    if (!m_storage)
        return;
    // With nothing stored, the profiles already held stay as they are and no change is signalled.
    if (std::optional<MobileStorage::StoredProfiles> stored = m_storage->loadProfileBundle(m_timers.now()))
        restoreProfiles(std::move(stored->bundle.profiles), stored->bundle.activeProfileId, std::move(stored->host));
}

void MobileState::followAcceptingHost(const HostIdentity &host)
{
    // Another host's deck would send its actions here, and keep showing after this session.
    if (m_profiles.host() != host && (!m_profiles.all().empty() || m_profiles.active())) {
        logLine(kMobileTag, "Profiles of another host dropped");
        m_profiles.forget();
        notify();
    }
    // Set after forget, and also when nothing had to be dropped, so the profiles that arrive next
    // are held under the host that accepted.
    m_profiles.setHost(host);
}

QCoro::Task<void> MobileState::connectToHost(PairingPayload payload)
{
    // Not a coroutine itself: the caller gets the session's own task, and the payload is moved
    // into it, so nothing here has to outlive the call.
    return m_session.connectToHost(std::move(payload));
}

QCoro::Task<void> MobileState::reconnectToLastHost()
{
    return m_session.reconnectToLastHost();
}

QCoro::Task<void> MobileState::disconnect()
{
    return m_session.disconnect();
}

void MobileState::executeAction(const std::string &actionId, Json runtimePayload)
{
    Json body{{"actionId", actionId}};
    // Both extra fields are optional in the message: without an active profile there is no
    // profileId, and a runtime that is empty or not an object is left out rather than sent as an
    // empty value.
    if (const ProfilePtr &active = m_profiles.active())
        body["profileId"] = active->id;
    if (runtimePayload.is_object() && !runtimePayload.empty())
        body["runtime"] = std::move(runtimePayload);
    // A tap that goes nowhere is told, not lost in silence.
    if (!m_session.peer() || !m_session.send(DataMessageType::executeAction, std::move(body))) {
        ++m_unsentActions;
        notify();
    }
}

void MobileState::sendTrackpadEvent(Json event)
{
    // The result is ignored, so unlike an action, an event that could not be sent is not counted
    // or shown.
    m_session.send(DataMessageType::trackpadEvent, std::move(event));
}

void MobileState::switchProfile(const std::string &profileId)
{
    if (!m_profiles.switchTo(profileId))
        return;
    // The phone switches first and tells the host afterwards, without looking at the result, so
    // switching works with no connection too.
    notify();
    m_session.send(DataMessageType::syncSettings, Json{{"activeProfileId", profileId}});
}

void MobileState::requestResync()
{
    m_session.send(DataMessageType::requestProfileSync, Json::object());
    logLine(kMobileTag, "Requested profile re-sync from host");
}

void MobileState::nextPage(int pageCount)
{
    if (m_profiles.nextPage(pageCount))
        notify();
}

void MobileState::previousPage()
{
    if (m_profiles.previousPage())
        notify();
}

QCoro::Task<TransferResult> MobileState::sendClipboard(std::string text, TransferProgressCallback onProgress)
{
    return m_uploads.sendClipboard(std::move(text), std::move(onProgress));
}

QCoro::Task<TransferResult> MobileState::sendFileAt(QString path, std::string fileName, std::string mediaType,
                                                    TransferProgressCallback onProgress)
{
    return m_uploads.sendFileAt(std::move(path), std::move(fileName), std::move(mediaType), std::move(onProgress));
}

// Called by the inbox for each item. A profile sync arrives already parsed, as a body or as the
// text of its failure; the other types still carry the raw message and are read here. An item
// without its content is ignored.
void MobileState::handleDataMessage(MobileInbox::Item &item)
{
    logLine(kMobileTag, "Data message: " + std::string(name(item.type)));
    if (item.type == DataMessageType::profileSync) {
        if (!item.profileSync)
            return;
        // Thrown before anything is applied, so a body that failed to parse leaves the current
        // profiles in place.
        if (const auto *failure = std::get_if<std::string>(&*item.profileSync))
            throw MobileBodyError(*failure);
        ProfileSyncBody &body = std::get<ProfileSyncBody>(*item.profileSync);
        // Counted over all profiles of the sync, and before applySync, because the body is moved
        // away there.
        std::size_t actions = 0;
        if (body.profiles)
            for (const ProfilePtr &profile : *body.profiles)
                actions += profile ? profile->actions.size() : 0;
        m_profiles.applySync(std::move(body));
        notify();
        if (actions >= kLargeSyncActions)
            releaseMemoryAfterLargeSync();
        return;
    }
    if (!item.message)
        return;
    const DataChannelMessage &message = *item.message;
    switch (message.type) {
    case DataMessageType::actionResult:
        applyActionResult(readActionResultBody(message.data));
        return;
    case DataMessageType::timerSync:
        // Given the profiles held now, so a timer message is matched against the latest sync
        // applied before it.
        m_timerRuntimes.apply(readTimerSyncBody(message.data), m_profiles.all());
        notify();
        return;
    case DataMessageType::transferStatus:
        m_uploads.handleStatus(message.data);
        return;
    default:
        return; // the phone reads nothing else
    }
}

void MobileState::applyActionResult(const ActionResultBody &body)
{
    // Replaces the previous result. The label is the host's message, or the action's id when that
    // is empty, so there is something to show in either case.
    m_lastExecution = ActionExecution{
        .label = !body.message.empty() ? body.message : body.actionId,
        .at = m_timers.now(),
        .success = body.success,
    };
    notify();
}

// Builds the whole picture from current state at each call and keeps nothing. Without an active
// profile the grid stays at the snapshot's defaults, there are no actions, and no profile is
// marked active.
MobileDashboardSnapshot MobileState::toSnapshot() const
{
    MobileDashboardSnapshot snapshot;
    const std::optional<HostIdentity> &host = m_session.hostIdentity();
    snapshot.hostName = host ? host->name : std::string();
    snapshot.status = std::string(name(m_session.status()));
    const ProfilePtr &active = m_profiles.active();
    if (active) {
        snapshot.gridRows = active->gridRows;
        snapshot.gridColumns = active->gridColumns;
        snapshot.actions.reserve(active->actions.size());
        // The runtime is looked up by profile and action id together, as an action id alone need
        // not be unique across profiles.
        for (const ActionDefinition &action : active->actions)
            snapshot.actions.push_back(
                toActionPreview(action, m_timerRuntimes.find(timerProfileActionKey(active->id, action.id))));
    }
    snapshot.profiles.reserve(m_profiles.all().size());
    for (const ProfilePtr &profile : m_profiles.all())
        snapshot.profiles.push_back(ProfilePreview{
            .id = profile->id,
            .name = profile->name,
            .actionCount = static_cast<std::int64_t>(profile->actions.size()),
            .updatedAt = profile->updatedAt,
            .isActive = active && profile->id == active->id,
        });
    return snapshot;
}

} // namespace bruneld
