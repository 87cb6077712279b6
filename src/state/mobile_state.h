#pragma once

// The phone role's one observable state object: its session with a host (signaling, pairing,
// the answered WebRTC offer) and what the host sent it (profiles, action results, timer
// states). Screens read it, call its operations and refresh on changed().
//
// Its own files: mobile_state.cpp (construction, profiles, pages, actions, snapshot),
// mobile_state_connection.cpp (connecting, pairing, the offer, disconnecting),
// mobile_state_data.cpp (data-channel messages), mobile_state_transfers.cpp (uploads); the
// bodies are read in state/mobile/.
//
// Threads: GUI thread only. Operations interleave only at their co_awaits; a profile sync's
// profiles are read on a worker and applied in the order the messages came.

// moc cannot parse the concepts these headers pull in.
#ifndef Q_MOC_RUN
#include "domain/enum_names.h"
#include "domain/host_identity.h"
#include "domain/pairing_payload.h"
#include "domain/profile.h"
#include "domain/sync_revision.h"
#include "infrastructure/signaling/envelope.h"
#include "shared/payloads/dashboard_records.h"
#include "shared/runtime/completion.h"
#include "state/mobile/mobile_sync_bodies.h"
#include "state/mobile/transfer_progress.h"
#endif

#include <QByteArray>
#include <QString>

#include <QMetaObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class MobileStorage;
class UploadContent;
class RtcSession;
class SignalingClient;
class TimerHandle;
class TimerSource;

enum class ConnectionStatus {
    connecting,
    waitingApproval,
    connected,
    rejected,
    disconnected,
};

template <>
struct EnumTraits<ConnectionStatus>
{
    static constexpr std::string_view typeName = "ConnectionStatus";
    static constexpr std::array names = {
        std::string_view("connecting"), std::string_view("waitingApproval"), std::string_view("connected"),
        std::string_view("rejected"),   std::string_view("disconnected"),
    };
};

// The last action result the host sent.
struct ActionExecution
{
    std::string label{}; // the host's message, else the action id
    TimePoint at{};
    bool success = true;

    bool operator==(const ActionExecution &) const = default;
};

// Why a session ended without the user asking; a screen tells of it once per sequence.
struct SessionEndNotice
{
    enum class Reason {
        lost,   // the link to the host died (the peer connection or the signaling socket)
        gaveUp, // the pairing did not complete in time
    };
    std::int64_t sequence = 0;
    Reason reason = Reason::lost;

    bool operator==(const SessionEndNotice &) const = default;
};

// A timer that finished on the host; a screen alerts when the sequence is new to it.
struct TimerCompletionNotification
{
    std::int64_t sequence = 0;
    std::string label{};

    bool operator==(const TimerCompletionNotification &) const = default;
};

struct MobileStateOptions
{
    // A new client for each connection attempt; empty: the 8-second default.
    std::function<std::unique_ptr<SignalingClient>()> makeSignalingClient{};
    // A new peer session for each acceptance; empty: the production options (LAN, STUN).
    std::function<std::unique_ptr<RtcSession>()> makeRtcSession{};
};

class MobileState final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds pairingWatchdog{30};
    // Once the offer is answered, the data channel gets this long to open.
    static constexpr std::chrono::seconds channelOpenWatchdog{30};
    static constexpr const char *defaultDeviceName = "Tovar iPhone";

    using Options = MobileStateOptions;

    MobileState(std::optional<Profile> activeProfile, std::optional<HostIdentity> hostIdentity,
                std::vector<Profile> profiles, SyncRevision revision, TimerSource &timers, Options options = {},
                QObject *parent = nullptr);
    ~MobileState() override;

    const std::optional<HostIdentity> &hostIdentity() const { return m_hostIdentity; }
    // The host of the session, else the last one stored: what the pair view offers to reconnect
    // to (disconnect() clears hostIdentity, the start-up's included).
    std::optional<HostIdentity> recentHost() const;
    ConnectionStatus status() const { return m_status; }
    const ProfilePtr &activeProfile() const { return m_activeProfile; }
    // Shared, immutable profiles in their order.
    const std::vector<ProfilePtr> &profiles() const { return m_profiles; }
    const SyncRevision &syncRevision() const { return m_syncRevision; }
    const std::optional<ActionExecution> &lastExecution() const { return m_lastExecution; }
    const std::string &deviceId() const { return m_deviceId; }
    const std::string &deviceName() const { return m_deviceName; }
    // By profile id "::" action id; at most kMaxSyncedTimers (a host runs no more timers than it
    // has actions), new ones beyond that dropped.
    const std::map<std::string, Json> &timerRuntimes() const { return m_timerRuntimes; }
    std::int64_t timerCompletionCount() const { return m_timerCompletionCount; }
    const std::optional<TimerCompletionNotification> &lastTimerCompletion() const { return m_lastTimerCompletion; }
    bool isDataChannelOpen() const;
    const std::optional<SessionEndNotice> &lastSessionEnd() const { return m_lastSessionEnd; }

    // The start-up attaches the phone's storage before any operation runs; it must outlive
    // this object. Null: nothing is read or written.
    void setStorage(MobileStorage *storage) { m_storage = storage; }
    MobileStorage *storage() const { return m_storage; }
    // A device id kept across starts, so a restarted phone is still the trusted one.
    void setDeviceId(std::string deviceId) { m_deviceId = std::move(deviceId); }
    // Profiles stored by an earlier run, shown until the host sends its own; notifies.
    void restoreProfiles(std::vector<Profile> profiles, const std::optional<std::string> &activeProfileId);

    // --- Connection (mobile_state_connection.cpp) ---
    // Tries the payload's URLs in order and asks the first that answers to pair.
    QCoro::Task<void> connectToHost(PairingPayload payload);
    // connectToHost with the stored host, URL and token; does nothing when one is missing.
    QCoro::Task<void> reconnectToLastHost();
    // Ends the session (telling the host); keeps profiles, revision and the last results.
    QCoro::Task<void> disconnect();

    // --- Profiles, pages, actions ---
    void executeAction(const std::string &actionId, Json runtimePayload = Json::object());
    void sendTrackpadEvent(Json event);
    void switchProfile(const std::string &profileId);
    void requestResync();
    void nextPage(int pageCount);
    void previousPage();

    MobileDashboardSnapshot toSnapshot() const;

    // --- Uploads (mobile_state_transfers.cpp) ---
    // Each sends one chunked transfer and ends with the host's final status, or with the
    // phone's own failure (not connected, channel lost, timeout, disconnect); it never throws.
    QCoro::Task<TransferResult> sendClipboard(std::string text, TransferProgressCallback onProgress = {});
    QCoro::Task<TransferResult> sendImage(QByteArray bytes, std::string fileName,
                                          TransferProgressCallback onProgress = {});
    QCoro::Task<TransferResult> sendVideo(QByteArray bytes, std::string fileName,
                                          TransferProgressCallback onProgress = {});
    QCoro::Task<TransferResult> sendFile(QByteArray bytes, std::string fileName, std::string mediaType,
                                         TransferProgressCallback onProgress = {});
    // From a file, read chunk by chunk as the channel takes it, so a large video never sits in
    // memory whole.
    QCoro::Task<TransferResult> sendFileAt(QString path, std::string fileName, std::string mediaType,
                                           TransferProgressCallback onProgress = {});
    // The latest state of every upload of this run, by transfer id.
    const std::map<std::string, TransferProgress> &transfers() const { return m_transfers; }

Q_SIGNALS:
    void changed();

private:
    struct PendingMessage;
    template <typename T>
    struct LaterDelete
    {
        // Sessions and clients end from inside their own callbacks: never deleted there.
        void operator()(T *object) const { object->deleteLater(); }
    };
    using ClientPtr = std::unique_ptr<SignalingClient, LaterDelete<SignalingClient>>;
    using SessionPtr = std::unique_ptr<RtcSession, LaterDelete<RtcSession>>;

    void notify();
    void setStatus(ConnectionStatus status);
    void armWatchdog(std::chrono::seconds delay = pairingWatchdog);
    void noteSessionEnd(SessionEndNotice::Reason reason);
    void forgetSessionCallbacks(RtcSession &session);
    void cancelWatchdog();
    void handleWatchdog();
    void handleConnectionLost(const void *source, const std::string &what);
    void startDisconnect();
    std::optional<std::string> knownDeviceSecret(const HostIdentity &host) const;

    void handleSignaling(const SignalingMessage &message);
    void dispatchSignaling(const SignalingMessage &message);
    QCoro::Task<void> handleSdpOffer(SignalingMessage message);
    void handlePairAccepted(const Json &body);
    void startRtcAsAnswerer();

    void enqueueDataMessage(const std::shared_ptr<const DataChannelMessage> &message);
    void drainDataMessages();
    void handleDataMessage(PendingMessage &pending);
    void applyProfileSync(ProfileSyncBody body);
    void applyActionResult(const ActionResultBody &body);
    void applyTimerSync(const TimerSyncBody &body);
    const Json *timerRuntime(const std::string &key) const;
    std::string timerLabelFor(const std::string &profileId, const std::string &actionId) const;
    static ProfilePtr resolveActiveProfile(const std::string &wantedId, const std::vector<ProfilePtr> &profiles);
    void persistProfileBundle();
    void setCurrentPageNumber(std::int64_t page);
    bool sendData(DataMessageType type, Json body);

    QCoro::Task<TransferResult> sendTransfer(std::unique_ptr<UploadContent> content, std::string fileName,
                                             std::string mediaType, TransferProgressCallback onProgress);
    std::string newTransferId() const;
    void publishTransfer(const TransferProgress &progress, const TransferProgressCallback &onProgress);
    TransferResult failTransfer(TransferProgress progress, std::string message, std::int64_t sentBytes,
                                const TransferProgressCallback &onProgress);
    void handleTransferStatus(const Json &body);
    void failPendingTransfers();

    TimerSource &m_timers;
    Options m_options;
    std::optional<HostIdentity> m_hostIdentity;
    ConnectionStatus m_status = ConnectionStatus::connected;
    ProfilePtr m_activeProfile;
    std::vector<ProfilePtr> m_profiles;
    SyncRevision m_syncRevision;
    std::optional<ActionExecution> m_lastExecution;
    std::string m_deviceId;
    std::string m_deviceName = defaultDeviceName;
    std::map<std::string, Json> m_timerRuntimes;
    std::int64_t m_timerCompletionCount = 0;
    std::optional<TimerCompletionNotification> m_lastTimerCompletion;
    std::optional<SessionEndNotice> m_lastSessionEnd;
    MobileStorage *m_storage = nullptr;
    ClientPtr m_signalingClient;
    SessionPtr m_rtcSession;
    QMetaObject::Connection m_signalingSubscription;
    QMetaObject::Connection m_signalingLost;
    QMetaObject::Connection m_dataSubscription;
    std::unique_ptr<TimerHandle> m_connectTimeout;
    bool m_channelOpened = false;
    // The current signaling connection's pairAccepted came; later ones are ignored.
    bool m_pairAccepted = false;
    // Device secrets the hosts handed out this run, by "id:name"; never logged or shown.
    std::map<std::string, std::string> m_deviceSecrets;
    // Data messages in arrival order; a profile sync waits here while a worker reads it.
    std::deque<std::shared_ptr<PendingMessage>> m_dataQueue;
    std::map<std::string, TransferProgress> m_transfers;
    // Uploads waiting for the host's final status.
    std::map<std::string, Completion<TransferResult>> m_pendingTransfers;
};

} // namespace bruneld
