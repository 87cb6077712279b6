#pragma once

// The phone's session with a host: trying the pairing payload's URLs, the pair request and the
// host's answer, the answered WebRTC offer, the pairing and channel watchdogs, and ending the
// session (asked for, or when the link dies). What arrives on the data channel goes to the
// owner's hooks; the session itself reads none of it.
//
// Threads: GUI thread only. Operations interleave only at their co_awaits.

#include "domain/enum_names.h"
#include "domain/host_identity.h"
#include "domain/pairing_payload.h"
#include "infrastructure/signaling/envelope.h"

#include <QMetaObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace bruneld {

class MobileStorage;
class PhonePeerSession;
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

// Why a session (or an attempt at one) ended without the user asking; a screen tells of it
// once per sequence.
struct SessionEndNotice
{
    enum class Reason {
        lost,   // the link to the host died (the peer connection or the signaling socket)
        gaveUp, // the pairing did not complete in time
        // the host answered with another certificate than the one pinned for it
        certificateChanged,
        revoked,              // the host's disconnect: the user revoked this phone
        replaced,             // the host's disconnect: another phone took the place
        hostClosing,          // the host's disconnect: the program ends
        hostEnded,            // the host's disconnect with no reason this phone knows
        unreachable,          // no address of the host answered
        noPairingKey,         // Reconnect without a pairing token, the credential store working
        credentialStoreLocked // Reconnect without a pairing token: the store did not answer
    };
    std::int64_t sequence = 0;
    Reason reason = Reason::lost;
    std::string hostName{}; // the host the session or attempt was with

    bool operator==(const SessionEndNotice &) const = default;
};

// Why the host answered the pair request with pairRejected.
enum class PairRejection {
    declined,  // the user on the host refused, or the host gave no reason this phone knows
    staleCode, // the code scanned is not the one the host shows now (it was restarted or renewed)
};

class MobileSession final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds pairingWatchdog{30};
    // Once the offer is answered, the data channel gets this long to open.
    static constexpr std::chrono::seconds channelOpenWatchdog{30};
    static constexpr const char *defaultDeviceName = "Tovar iPhone";
    // A link that dies under an open signaling socket waits this long for the host's disconnect
    // and its reason, which may come just after the channel closed.
    static constexpr std::chrono::milliseconds hostWordWait{1500};
    // A host has a handful of candidates; beyond this many in one session they are dropped
    // unread, counted, and logged once.
    static constexpr std::size_t maxHostCandidates = 64;

    using MakeSignalingClient = std::function<std::unique_ptr<SignalingClient>()>;
    using MakePeerSession = std::function<std::unique_ptr<PhonePeerSession>()>;

    // What the owner is told; every hook may be empty.
    struct Hooks
    {
        // Something readable here changed.
        std::function<void()> changed{};
        // A message of the current peer session, in arrival order.
        std::function<void(const std::shared_ptr<const DataChannelMessage> &)> message{};
        // Messages of an earlier peer session say nothing about the next: drop what waits.
        std::function<void()> channelReset{};
        // The session ended; called before the last changed of the disconnect.
        std::function<void()> ended{};
        // The host connection or the pairing token could not be stored.
        std::function<void()> hostConnectionNotStored{};
        // The host accepted the pair request; before the peer session is made.
        std::function<void(const HostIdentity &)> accepted{};
    };

    MobileSession(std::optional<HostIdentity> hostIdentity, TimerSource &timers, MakeSignalingClient makeClient,
                  MakePeerSession makePeer, Hooks hooks, QObject *parent = nullptr);
    ~MobileSession() override;

    const std::optional<HostIdentity> &hostIdentity() const { return m_hostIdentity; }
    // The host of the session, else the last one stored.
    std::optional<HostIdentity> recentHost() const;
    ConnectionStatus status() const { return m_status; }
    const std::string &deviceId() const { return m_deviceId; }
    const std::string &deviceName() const { return m_deviceName; }
    bool isDataChannelOpen() const;
    const std::optional<SessionEndNotice> &lastSessionEnd() const { return m_lastSessionEnd; }
    // Why the last pair request was rejected; meaningful while the status is rejected.
    PairRejection pairRejection() const { return m_pairRejection; }
    // The peer session of the pairing, null before the host accepted and after the end.
    PhonePeerSession *peer() const { return m_peer.get(); }

    // Must outlive this object; null: nothing is read or written.
    void setStorage(MobileStorage *storage) { m_storage = storage; }
    void setDeviceId(std::string deviceId) { m_deviceId = std::move(deviceId); }
    // The name the host's user sees in the approval dialog and the device list.
    void setDeviceName(std::string deviceName) { m_deviceName = std::move(deviceName); }

    // Tries the payload's URLs in order and asks the first that answers to pair.
    QCoro::Task<void> connectToHost(PairingPayload payload);
    // connectToHost with the stored host, URL and token; without a token, notes why
    // (noPairingKey, credentialStoreLocked) and does nothing more; without a host, nothing.
    QCoro::Task<void> reconnectToLastHost();
    // Ends the session, telling the host.
    QCoro::Task<void> disconnect();

    // False, sending nothing, without a peer session or an open channel.
    bool send(DataMessageType type, Json body);

private:
    template <typename T>
    struct LaterDelete
    {
        // Sessions and clients end from inside their own callbacks: never deleted there.
        void operator()(T *object) const { object->deleteLater(); }
    };
    using ClientPtr = std::unique_ptr<SignalingClient, LaterDelete<SignalingClient>>;
    using PeerPtr = std::unique_ptr<PhonePeerSession, LaterDelete<PhonePeerSession>>;

    void notify();
    void armWatchdog(std::chrono::seconds delay = pairingWatchdog);
    void cancelWatchdog();
    void handleWatchdog();
    void noteSessionEnd(SessionEndNotice::Reason reason, std::string hostName = {});
    void endAsLost(const std::string &what);
    void handleHostDisconnect(const Json &body);
    void forgetPeer(PhonePeerSession &peer);
    void handleConnectionLost(const void *source, const std::string &what);
    void startDisconnect();
    std::optional<std::string> knownDeviceSecret(const HostIdentity &host) const;

    void handleSignaling(const SignalingMessage &message);
    void dispatchSignaling(const SignalingMessage &message);
    QCoro::Task<void> handleSdpOffer(SignalingMessage message);
    void handlePairAccepted(const Json &body);
    void handlePairRejected(const Json &body);
    // False for a host candidate beyond the bound, which is then only counted.
    bool admitHostCandidate();
    void startPeerAsAnswerer();

    TimerSource &m_timers;
    MakeSignalingClient m_makeClient;
    MakePeerSession m_makePeer;
    Hooks m_hooks;
    std::optional<HostIdentity> m_hostIdentity;
    ConnectionStatus m_status = ConnectionStatus::connected;
    std::string m_deviceId;
    std::string m_deviceName = defaultDeviceName;
    std::optional<SessionEndNotice> m_lastSessionEnd;
    MobileStorage *m_storage = nullptr;
    ClientPtr m_signalingClient;
    PeerPtr m_peer;
    QMetaObject::Connection m_signalingSubscription;
    QMetaObject::Connection m_signalingLost;
    std::unique_ptr<TimerHandle> m_connectTimeout;
    std::unique_ptr<TimerHandle> m_hostWordTimeout;
    bool m_channelOpened = false;
    // The current signaling connection's pairAccepted came; later ones are ignored.
    bool m_pairAccepted = false;
    PairRejection m_pairRejection = PairRejection::declined;
    // The host's candidates in this session, and how many of them were dropped.
    std::size_t m_hostCandidates = 0;
    std::size_t m_droppedCandidates = 0;
    // Device secrets the hosts handed out this run, by "id:name"; never logged or shown.
    std::map<std::string, std::string> m_deviceSecrets;
};

} // namespace bruneld
