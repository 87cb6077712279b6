#pragma once

// The phone role's one observable state object: its session with a host and what the host sent
// it (profiles, action results, timer states), plus its uploads. Screens read it through the
// views of state/mobile_views.h, call its operations and refresh on changed().
//
// It ties together plain parts with one job each (state/mobile/): the session (signaling,
// pairing, watchdogs, the answered offer, over a PhonePeerSession), the profiles and pages, the
// timer runtimes and completions, the uploads, and the inbox that keeps the host's messages in
// order; it hands each message to its part and tells the screens.
//
// Threads: GUI thread only. Operations interleave only at their co_awaits; a profile sync's
// profiles are read on a worker and applied in the order the messages came.

// moc cannot parse the concepts these headers pull in.
#ifndef Q_MOC_RUN
#include "domain/host_identity.h"
#include "domain/pairing_payload.h"
#include "domain/profile.h"
#include "domain/sync_revision.h"
#include "infrastructure/signaling/envelope.h"
#include "shared/payloads/dashboard_records.h"
#include "shared/runtime/completion.h"
#include "state/mobile/mobile_inbox.h"
#include "state/mobile/mobile_profiles.h"
#include "state/mobile/mobile_session.h"
#include "state/mobile/mobile_sync_bodies.h"
#include "state/mobile/mobile_timer_runtimes.h"
#include "state/mobile/mobile_uploads.h"
#include "state/mobile/storage_failure_notice.h"
#include "state/mobile/transfer_progress.h"
#include "state/mobile_views.h"
#endif

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bruneld {

class MobileStorage;
class TimerHandle;
class TimerSource;

// The last action result the host sent.
struct ActionExecution
{
    std::string label{}; // the host's message, else the action id
    TimePoint at{};
    bool success = true;

    bool operator==(const ActionExecution &) const = default;
};

struct MobileStateOptions
{
    // A new client for each connection attempt; empty: the 8-second default.
    MobileSession::MakeSignalingClient makeSignalingClient{};
    // A new peer session for each acceptance; empty: the production options (LAN, STUN).
    MobileSession::MakePeerSession makePeerSession{};
};

class MobileState final : public QObject,
                          public MobileReading,
                          public MobileSessionControl,
                          public MobileProfileControl,
                          public MobileActionControl,
                          public MobileUploadControl,
                          public MobileStorageFacts
{
    Q_OBJECT

public:
    using Options = MobileStateOptions;
    // A sync with this many actions or more leaves enough freed memory to hand back.
    static constexpr std::size_t kLargeSyncActions = 1000;
    static constexpr std::chrono::seconds memoryReleaseDelay{2};

    MobileState(std::optional<Profile> activeProfile, std::optional<HostIdentity> hostIdentity,
                std::vector<Profile> profiles, SyncRevision revision, TimerSource &timers, Options options = {},
                QObject *parent = nullptr);
    ~MobileState() override;

    // --- Reading ---
    // The host of the session, else the last one stored: what the pair view offers to reconnect
    // to (disconnect() clears the session's host, the start-up's included).
    std::optional<HostIdentity> recentHost() const override { return m_session.recentHost(); }
    ConnectionStatus status() const override { return m_session.status(); }
    std::string deviceId() const override { return m_session.deviceId(); }
    const ProfilePtr &activeProfile() const override { return m_profiles.active(); }
    const std::vector<ProfilePtr> &profiles() const override { return m_profiles.all(); }
    const std::optional<TimerCompletionNotification> &lastTimerCompletion() const override
    {
        return m_timerRuntimes.lastCompletion();
    }
    const std::optional<SessionEndNotice> &lastSessionEnd() const override { return m_session.lastSessionEnd(); }
    PairRejection pairRejection() const override { return m_session.pairRejection(); }
    MobileDashboardSnapshot toSnapshot() const override;
    std::int64_t unsentActionCount() const override { return m_unsentActions; }
    bool secretsKeptForThisRunOnly() const override;
    bool pairingKeyUnreadable() const override;
    const std::optional<StorageFailureNotice> &lastStorageFailure() const override { return m_lastStorageFailure; }

    // --- Start-up ---
    // The phone's storage, attached before any operation runs; it must outlive this object.
    // Null: nothing is read or written.
    void setStorage(MobileStorage *storage);
    // A device id kept across starts, so a restarted phone is still the trusted one.
    void setDeviceId(std::string deviceId) { m_session.setDeviceId(std::move(deviceId)); }
    // The phone's own name for its pair requests; without one it is "Tovar iPhone".
    void setDeviceName(std::string deviceName) { m_session.setDeviceName(std::move(deviceName)); }
    // The run's data folder can only be read: told once, like a failed write.
    void noteDataFolderNotWritable() { noteStorageFailure(StorageFailureNotice::Kind::dataFolder); }
    // Profiles stored by an earlier run, shown until the host sends its own; notifies. `host`:
    // the host they came from; when not known, the first host to accept the phone replaces them.
    void restoreProfiles(std::vector<Profile> profiles, const std::optional<std::string> &activeProfileId,
                         std::optional<HostIdentity> host = std::nullopt);
    // The profiles the storage keeps, with their host; nothing without storage or a readable file.
    void restoreStoredProfiles();

    // --- Session ---
    QCoro::Task<void> connectToHost(PairingPayload payload) override;
    QCoro::Task<void> reconnectToLastHost() override;
    // Ends the session (telling the host); keeps profiles, revision and the last results.
    QCoro::Task<void> disconnect() override;

    // --- Profiles, pages, actions ---
    void executeAction(const std::string &actionId, Json runtimePayload = Json::object()) override;
    void sendTrackpadEvent(Json event) override;
    void switchProfile(const std::string &profileId) override;
    void requestResync() override;
    void nextPage(int pageCount) override;
    void previousPage() override;

    // --- Uploads ---
    QCoro::Task<TransferResult> sendClipboard(std::string text, TransferProgressCallback onProgress = {}) override;
    QCoro::Task<TransferResult> sendFileAt(QString path, std::string fileName, std::string mediaType,
                                           TransferProgressCallback onProgress = {}) override;

Q_SIGNALS:
    void changed();

private:
    // The tests' reads of the inner parts.
    friend struct MobileStateParts;

    void notify();
    void handleDataMessage(MobileInbox::Item &item);
    void applyActionResult(const ActionResultBody &body);
    void noteStorageFailure(StorageFailureNotice::Kind kind);
    void releaseMemoryAfterLargeSync();
    void followAcceptingHost(const HostIdentity &host);

    TimerSource &m_timers;
    MobileStorage *m_storage = nullptr;
    MobileProfiles m_profiles;
    MobileTimerRuntimes m_timerRuntimes;
    std::optional<ActionExecution> m_lastExecution;
    std::optional<StorageFailureNotice> m_lastStorageFailure;
    std::int64_t m_unsentActions = 0;
    std::unique_ptr<TimerHandle> m_memoryRelease;
    std::set<StorageFailureNotice::Kind> m_toldStorageFailures;
    MobileInbox m_inbox;
    MobileUploads m_uploads;
    // Last: its hooks reach every part above, so it goes first.
    MobileSession m_session;
};

} // namespace bruneld
