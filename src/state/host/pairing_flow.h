#pragma once

// How a phone comes to be served: the pairing offer the host shows (renewed once expired), the
// pair requests arriving over signaling, the one request waiting for the user, the user's
// approval or rejection, trust and revocation, and dropping or losing the current client.
// It changes the device registry and the phone link, saves through the workspace saver and
// leaves notifying to its owner. A record made by a request stays out of the store until the
// user decides, so an undecided request never outlives the run.
//
// Secrets travel only over TLS signaling (`PhoneLink::isSecure`): over plain ws:// a trusted
// device is not let in by its secret and pairAccepted carries an empty body, so such a phone is
// approved every time, and approving it there voids a secret given to that id before.
//
// Threads: GUI thread only. Operations interleave only at their co_awaits; each checks again
// after a wait that what it decided on still holds.

#include "domain/device.h"
#include "domain/host_identity.h"
#include "domain/pairing_session.h"
#include "infrastructure/signaling/client_id.h"
#include "infrastructure/signaling/envelope.h"
#include "state/host/workspace_saver.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

class DeviceRegistry;
class PhoneLink;
class TimerHandle;
class TimerSource;

class PairingFlow final
{
public:
    static constexpr std::chrono::seconds sessionLifetime{1800};
    static constexpr std::chrono::seconds expiryCheckInterval{60};

    struct Hooks
    {
        // Something shown changed.
        std::function<void()> notify;
        // The current client stopped being served: what lives with its session goes.
        std::function<void()> clientDropped;
        // The addresses the pairing code advertises.
        std::function<std::vector<std::string>()> localAddresses;
    };

    // Every reference must outlive the flow. session: the offer shown before start().
    PairingFlow(PairingSession session, const HostIdentity &identity, DeviceRegistry &devices, PhoneLink &link,
                WorkspaceSaver &saver, TimerSource &timers, Hooks hooks);
    ~PairingFlow();
    PairingFlow(const PairingFlow &) = delete;
    PairingFlow &operator=(const PairingFlow &) = delete;

    // Once the link is started: the first real offer, its expiry check, and the link's pair
    // requests and departures handled from then on.
    void start();

    const PairingSession &session() const { return m_session; }
    // The device waiting for the user's decision.
    const std::optional<Device> &pendingDevice() const { return m_pendingDevice; }
    // The signaling client that asked for the pending device; 0 without one.
    SignalingClientId pendingClient() const { return m_pendingDevice ? m_pendingClient : 0; }
    // Names the pending request itself: every request that becomes pending gets a new one, also
    // one with the same device id and name as the last. 0 without one.
    std::uint64_t pendingRequest() const { return m_pendingDevice ? m_pendingRequest : 0; }

    // Stored device rows that could not be read: their requests are rejected, as the row may
    // say revoked.
    void addUnreadableDeviceIds(const std::vector<std::string> &ids);
    // A record a pair request made that the user has not decided on: not to be stored.
    bool isUndecidedRequest(const Device &device) const;

    // Only while `request` is still the pending request (pendingRequest()): trusts the pending
    // device, hands it its device secret in pairAccepted and makes it the current client; a
    // request that replaced it meanwhile is left waiting, and the approval stops when the
    // pending request changes while it waits. A failed save rolls the trust back, tells the
    // phone pairRejected and throws the store's error.
    QCoro::Task<void> approvePendingRequest(std::uint64_t request);
    // Only while `request` is still the pending request: answers the pending device with
    // pairRejected and forgets the record its request made.
    void rejectPendingRequest(std::uint64_t request);
    // Ends the device's session when it is the current client; its later requests are rejected.
    QCoro::Task<void> revokeDevice(std::string deviceId);
    QCoro::Task<void> removeDevice(std::string deviceId);

    // Sends the current client disconnect with the reason, shows it offline and closes the
    // peer session.
    QCoro::Task<void> dropCurrentClient(DisconnectReason reason);
    // The program ends: the current client is told so while the sockets still carry it.
    void tellCurrentClientHostClosing();

private:
    // The tests' answers that name no request: no screen may answer without one.
    friend struct PairingFlowParts;
    // approvePendingRequest for whatever request is pending now.
    QCoro::Task<void> approvePendingDevice();
    // Trusted, connected, seen now. Unknown ids change nothing.
    QCoro::Task<void> approveDevice(std::string deviceId);

    // Answers the pending device with pairRejected and forgets the record its request made.
    void rejectPendingDevice();
    void renewSession();
    void checkExpiry();
    QCoro::Task<void> handlePairRequestMessage(Json body, SignalingClientId client);
    QCoro::Task<void> handlePairRequest(const Json &body, SignalingClientId client);
    QCoro::Task<void> acceptTrusted(std::string deviceId, std::string deviceToken, SignalingClientId client);
    // Answers an earlier pending request from another socket with pairRejected and forgets
    // the record it made.
    void replacePendingRequest(SignalingClientId client, const std::string &deviceId);
    void clearPending();
    // An approval whose save failed: the record as it was, the phone told pairRejected.
    void rollBackApproval(const Device &previous, SignalingClientId client, const std::string &secretHash);
    QCoro::Task<void> trustDevice(std::string deviceId, std::optional<std::string> secretHash);
    void handleCurrentClientLeft();
    void handleClientGone(SignalingClientId client);
    // Notifies, then hands a failed save to whoever awaits the operation.
    void finishChange(const WorkspaceSaver::Outcome &saved);
    void saveInBackground();

    PairingSession m_session;
    const HostIdentity &m_identity;
    DeviceRegistry &m_devices;
    PhoneLink &m_link;
    WorkspaceSaver &m_saver;
    TimerSource &m_timers;
    Hooks m_hooks;

    std::unique_ptr<TimerHandle> m_expiryTimer;
    std::optional<Device> m_pendingDevice;
    SignalingClientId m_pendingClient = 0;
    std::uint64_t m_pendingRequest = 0;
    std::set<std::string, std::less<>> m_unreadableDeviceIds;
    // Records made by a pair request and not decided yet.
    std::set<std::string, std::less<>> m_requestedDeviceIds;
    // The link's signals reach the flow only while it exists.
    QObject m_context;
};

} // namespace bruneld
