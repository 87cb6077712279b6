#include "state/host/pairing_flow.h"

#include "infrastructure/signaling/signaling_body.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/host/device_registry.h"
#include "state/host/device_secret.h"
#include "state/host/pairing_offer.h"
#include "state/host/phone_link.h"
#include "state/host/workspace_saver.h"
#include "state/log_tags.h"

#include <utility>

namespace bruneld {

namespace {

// Nobody awaits it: a failure is logged and kept for the next pass by the saver.
QCoro::Task<void> saveUnawaited(WorkspaceSaver &saver)
{
    co_await saver.trySave();
}

} // namespace

PairingFlow::PairingFlow(PairingSession session, const HostIdentity &identity, DeviceRegistry &devices, PhoneLink &link,
                         WorkspaceSaver &saver, TimerSource &timers, Hooks hooks)
    : m_session(std::move(session))
    , m_identity(identity)
    , m_devices(devices)
    , m_link(link)
    , m_saver(saver)
    , m_timers(timers)
    , m_hooks(std::move(hooks))
{
}

PairingFlow::~PairingFlow() = default;

// --- The pairing offer -----------------------------------------------------------------------

void PairingFlow::start()
{
    if (m_expiryTimer)
        return;
    renewSession();
    QObject::connect(&m_link, &PhoneLink::pairRequested, &m_context,
                     [this](const Json &body, SignalingClientId client) {
                         startDetached(handlePairRequestMessage(body, client), kHostTag);
                     });
    QObject::connect(&m_link, &PhoneLink::currentClientDisconnected, &m_context, [this] { handleCurrentClientLeft(); });
    QObject::connect(&m_link, &PhoneLink::clientGone, &m_context,
                     [this](SignalingClientId client) { handleClientGone(client); });
    // Closed by the phone, by the network or by the session's own bounds: the phone left.
    QObject::connect(&m_link, &PhoneLink::dataChannelClosed, &m_context, [this] {
        logLine(kHostTag, "Data channel closed → current client left");
        handleCurrentClientLeft();
    });
    // A phone whose link died without a word is gone just the same.
    QObject::connect(&m_link, &PhoneLink::peerConnectionLost, &m_context, [this] {
        logLine(kHostTag, "Peer connection lost → current client left");
        handleCurrentClientLeft();
    });
    m_expiryTimer = m_timers.periodic(expiryCheckInterval, [this] { checkExpiry(); });
}

void PairingFlow::renewSession()
{
    m_session = makePairingSession(m_identity, m_link.port(), m_hooks.localAddresses(), m_timers.now(), sessionLifetime,
                                   m_link.certificateFingerprint());
    m_hooks.notify();
}

void PairingFlow::checkExpiry()
{
    if (m_timers.now() > m_session.expiresAt)
        renewSession();
}

void PairingFlow::addUnreadableDeviceIds(const std::vector<std::string> &ids)
{
    m_unreadableDeviceIds.insert(ids.begin(), ids.end());
}

bool PairingFlow::isUndecidedRequest(const Device &device) const
{
    return device.trustLevel == TrustLevel::pending && m_requestedDeviceIds.contains(device.id);
}

// --- Pair requests ---------------------------------------------------------------------------

QCoro::Task<void> PairingFlow::handlePairRequestMessage(Json body, SignalingClientId client)
{
    try {
        co_await handlePairRequest(body, client);
    } catch (const SignalingBodyError &error) {
        logLine(kHostTag, "Dropped " + logForm(SignalingType::pairRequest) + ": " + error.what());
    } catch (const DeviceIdError &error) {
        // Refused before anything changed; the phone hears why instead of waiting for its watchdog.
        logLine(kHostTag, "Error handling " + logForm(SignalingType::pairRequest) + ": " + error.what());
        m_link.sendSignaling(client, SignalingType::pairRejected, Json{{"reason", error.what()}});
    } catch (const std::exception &error) {
        logLine(kHostTag, "Error handling " + logForm(SignalingType::pairRequest) + ": " + error.what());
    }
}

QCoro::Task<void> PairingFlow::handlePairRequest(const Json &body, SignalingClientId client)
{
    // Kept as it is shown: on one line, in the order it is written.
    const std::string deviceName = cleanDeviceName(optionalBodyText(body, "deviceName").value_or(""));
    const std::string deviceId = checkedDeviceId(
        optionalBodyText(body, "deviceId").value_or("dev-" + std::to_string(toEpochMs(m_timers.now()))));
    const std::string token = optionalBodyText(body, "token").value_or("");
    std::string deviceToken = optionalBodyText(body, "deviceToken").value_or("");
    const bool priority = token == m_session.payload.token;
    logLine(kHostTag, "Pair request from \"" + deviceName + "\" (id=" + deviceId
                          + "), priority=" + (priority ? "true" : "false"));

    const Device *known = m_devices.find(deviceId);
    // A secret that crossed the network in clear may have been read on the way: it counts for
    // nothing there, and such a phone is asked about every time.
    const bool secure = m_link.isSecure(client);
    if (!secure && !deviceToken.empty())
        logLine(kHostTag, "Device secret over a plain connection → not accepted");
    if (secure && known && known->trustLevel == TrustLevel::trusted
        && deviceSecretMatches(deviceToken, known->secretHash)) {
        m_link.vouchFor(client);
        co_await acceptTrusted(deviceId, std::move(deviceToken), client);
        co_return;
    }
    const bool current = isCurrentPairingToken(m_session, token, m_timers.now());
    // Someone who can see the host's screen: no stranger's idle sockets may push it out.
    if (current)
        m_link.vouchFor(client);
    // A revoked phone re-pairs as it was told it must: with the code on the host's screen,
    // through the user's approval. Without it, it stays rejected.
    if (((known && known->trustLevel == TrustLevel::revoked) && !current)
        || (!known && m_unreadableDeviceIds.contains(deviceId))) {
        logLine(kHostTag, "Device is revoked → reject");
        m_link.sendSignaling(client, SignalingType::pairRejected);
        co_return;
    }
    // Only someone who can see the host's current pairing code may ask the user.
    if (!current) {
        logLine(kHostTag, "Pairing code is not current → reject");
        // Nobody refused: the phone tells its user to scan the code on the screen now.
        m_link.sendSignaling(client, SignalingType::pairRejected,
                             Json{{"reason", std::string(name(PairRejectReason::staleCode))}});
        co_return;
    }

    if (known && known->trustLevel == TrustLevel::trusted)
        logLine(kHostTag, "Trusted device without its device secret → asking the host again");
    if (known && known->trustLevel == TrustLevel::revoked)
        logLine(kHostTag, "Revoked device with the current pairing code → asking the host again");
    // Its socket may have closed before the request was handled.
    if (!m_link.isConnected(client)) {
        logLine(kHostTag, "Pending phone has left: " + deviceId);
        co_return;
    }
    // The phone being served stays served until the user accepts the newcomer: a scan alone
    // must not end its session.
    logLine(kHostTag, "New device → waiting for host approval");
    replacePendingRequest(client, deviceId);
    Device pending;
    pending.id = deviceId;
    pending.name = deviceName;
    pending.presence = DevicePresence::waitingApproval;
    pending.trustLevel = TrustLevel::pending;
    m_pendingDevice = pending;
    m_pendingClient = client;
    ++m_pendingRequest;
    // A trusted record asked for without its secret stays as it is until the user decides: the
    // request may come from someone else who learnt the id.
    const Device *stored = m_devices.find(deviceId);
    if (stored && stored->trustLevel == TrustLevel::pending && !m_requestedDeviceIds.contains(deviceId)) {
        // One an imported workspace brought keeps what came with it for when the user trusts it.
        m_devices.replace(deviceId, {.presence = DevicePresence::waitingApproval});
    } else if (!stored || stored->trustLevel == TrustLevel::pending) {
        m_devices.upsert(std::move(pending));
        m_requestedDeviceIds.insert(deviceId);
    }
    m_hooks.notify();
}

QCoro::Task<void> PairingFlow::acceptTrusted(std::string deviceId, std::string deviceToken, SignalingClientId client)
{
    logLine(kHostTag, "Device already trusted → auto-accept");
    co_await dropCurrentClient(DisconnectReason::replaced);
    // Another acceptance may have taken the place while the old session closed.
    while (m_link.currentDeviceId())
        co_await dropCurrentClient(DisconnectReason::replaced);
    if (!m_link.isConnected(client)) {
        logLine(kHostTag, "Phone left before it was accepted: " + deviceId);
        co_return;
    }
    // A revoke or removal may have landed while the old session closed.
    const Device *still = m_devices.find(deviceId);
    if (!still || still->trustLevel != TrustLevel::trusted || !deviceSecretMatches(deviceToken, still->secretHash)) {
        logLine(kHostTag, "Device is no longer trusted → reject");
        m_link.sendSignaling(client, SignalingType::pairRejected);
        co_return;
    }
    m_link.setCurrentClient(client, deviceId);
    m_link.sendSignaling(client, SignalingType::pairAccepted);
    m_devices.replace(deviceId, {.presence = DevicePresence::connected, .lastSeenAt = m_timers.now()});
    saveInBackground();
    m_hooks.notify();
    co_await m_link.startNegotiation(client);
}

void PairingFlow::replacePendingRequest(SignalingClientId client, const std::string &deviceId)
{
    if (!m_pendingDevice)
        return;
    const std::string earlier = m_pendingDevice->id;
    if (m_pendingClient != client) {
        logLine(kHostTag, "Earlier pending request replaced → reject: " + earlier);
        m_link.sendSignaling(m_pendingClient, SignalingType::pairRejected);
    }
    // Only the record that request made; a trusted phone whose id was used stays as it is.
    const Device *stored = m_devices.find(earlier);
    if (earlier != deviceId && stored && stored->trustLevel == TrustLevel::pending) {
        if (m_requestedDeviceIds.contains(earlier)) {
            m_devices.remove(earlier);
            m_requestedDeviceIds.erase(earlier);
        } else {
            m_devices.replace(earlier, {.presence = DevicePresence::offline});
        }
    }
    clearPending();
}

void PairingFlow::clearPending()
{
    m_pendingDevice.reset();
    m_pendingClient = 0;
}

// --- The user's decision and trust -----------------------------------------------------------

QCoro::Task<void> PairingFlow::approvePendingDevice()
{
    co_await approvePendingRequest(pendingRequest());
}

QCoro::Task<void> PairingFlow::approvePendingRequest(std::uint64_t request)
{
    if (!m_pendingDevice)
        co_return;
    if (request != m_pendingRequest) {
        logLine(kHostTag, "Approval was for an earlier request → not accepted: " + m_pendingDevice->id);
        co_return;
    }
    if (!m_link.isConnected(m_pendingClient)) {
        logLine(kHostTag, "Pending phone has left: " + m_pendingDevice->id);
        clearPending();
        m_hooks.notify();
        co_return;
    }
    const std::string deviceId = m_pendingDevice->id;
    const SignalingClientId client = m_pendingClient;
    const auto stillPending = [&] {
        return m_pendingDevice && m_pendingRequest == request && m_link.isConnected(client);
    };

    // The phone being served goes only once this approval is stored.
    const Device *before = m_devices.find(deviceId);
    if (!stillPending() || !before) {
        logLine(kHostTag, "Pending request changed during approval → not accepted: " + deviceId);
        co_return;
    }
    const Device previous = *before;
    const DeviceSecret secret = makeDeviceSecret();
    m_devices.replace(deviceId, {.presence = DevicePresence::connected,
                                 .trustLevel = TrustLevel::trusted,
                                 .lastSeenAt = m_timers.now(),
                                 .secretHash = secret.hash,
                                 .pairedAt = m_timers.now()});
    const WorkspaceSaver::Outcome saved = co_await m_saver.trySave();
    if (saved.failure) {
        // Rolled back: a trust the store does not hold would be lost at the next start, and
        // the phone would keep a secret the host forgets.
        rollBackApproval(previous, client, secret.hash);
        finishChange(saved);
        co_return;
    }
    m_hooks.notify();
    while (m_link.currentDeviceId())
        co_await dropCurrentClient(DisconnectReason::replaced);
    const Device *device = m_devices.find(deviceId);
    const bool ours = device && device->trustLevel == TrustLevel::trusted && device->secretHash == secret.hash;
    if (!stillPending() || !ours) {
        logLine(kHostTag, "Pending request changed during approval → not accepted: " + deviceId);
        if (m_pendingDevice && m_pendingRequest == request)
            clearPending();
        if (ours) {
            // The user approved it, but the phone never got its secret: it is offline, and its
            // next request needs the current pairing code and gets a new secret.
            m_devices.replace(deviceId, {.presence = DevicePresence::offline, .secretHash = std::string()});
            finishChange(co_await m_saver.trySave());
        }
        co_return;
    }
    m_link.setCurrentClient(client, deviceId);
    // Over a plain connection the secret is never sent: its hash matches nothing anyone holds,
    // so that phone is asked about again next time (and an earlier secret is void).
    m_link.sendSignaling(client, SignalingType::pairAccepted,
                         m_link.isSecure(client) ? Json{{"deviceToken", secret.token}} : Json::object());
    clearPending();
    // The trust change notified while the request was still pending.
    m_hooks.notify();
    co_await m_link.startNegotiation(client);
}

void PairingFlow::rollBackApproval(const Device &previous, SignalingClientId client, const std::string &secretHash)
{
    logLine(kHostTag, "Could not store the approval of " + previous.id + " → rejected; " + m_saver.lastError());
    const Device *current = m_devices.find(previous.id);
    if (current && current->secretHash == secretHash)
        m_devices.upsert(previous);
    if (!m_pendingDevice || m_pendingDevice->id != previous.id || m_pendingClient != client)
        return;
    m_link.sendSignaling(client, SignalingType::pairRejected, Json{{"reason", "The host could not store the pairing"}});
    if (previous.trustLevel == TrustLevel::pending && m_requestedDeviceIds.contains(previous.id)) {
        m_devices.remove(previous.id);
        m_requestedDeviceIds.erase(previous.id);
    } else if (previous.trustLevel == TrustLevel::pending && m_devices.contains(previous.id)) {
        m_devices.replace(previous.id, {.presence = DevicePresence::offline});
    }
    clearPending();
}

void PairingFlow::rejectPendingRequest(std::uint64_t request)
{
    if (m_pendingDevice && request == m_pendingRequest)
        rejectPendingDevice();
}

void PairingFlow::rejectPendingDevice()
{
    if (m_pendingClient)
        m_link.sendSignaling(m_pendingClient, SignalingType::pairRejected);
    if (m_pendingDevice) {
        // Only the record the request made is forgotten; a trusted phone whose id someone else
        // used stays trusted.
        // An imported one the user did not trust is still the user's to remove.
        const Device *stored = m_devices.find(m_pendingDevice->id);
        if (stored && stored->trustLevel == TrustLevel::pending && m_requestedDeviceIds.contains(stored->id))
            startDetached(removeDevice(m_pendingDevice->id), kHostTag);
        else if (stored && stored->trustLevel == TrustLevel::pending)
            m_devices.replace(m_pendingDevice->id, {.presence = DevicePresence::offline});
    }
    clearPending();
    m_hooks.notify();
}

QCoro::Task<void> PairingFlow::approveDevice(std::string deviceId)
{
    co_await trustDevice(std::move(deviceId), std::nullopt);
}

QCoro::Task<void> PairingFlow::trustDevice(std::string deviceId, std::optional<std::string> secretHash)
{
    if (!m_devices.contains(deviceId))
        co_return;
    m_devices.replace(deviceId, {.presence = DevicePresence::connected,
                                 .trustLevel = TrustLevel::trusted,
                                 .lastSeenAt = m_timers.now(),
                                 .secretHash = std::move(secretHash),
                                 .pairedAt = m_timers.now()});
    finishChange(co_await m_saver.trySave());
}

QCoro::Task<void> PairingFlow::revokeDevice(std::string deviceId)
{
    if (!m_devices.contains(deviceId))
        co_return;
    m_devices.replace(deviceId, {.presence = DevicePresence::offline, .trustLevel = TrustLevel::revoked});
    if (m_link.currentDeviceId() == deviceId)
        co_await dropCurrentClient(DisconnectReason::revoked);
    finishChange(co_await m_saver.trySave());
}

QCoro::Task<void> PairingFlow::removeDevice(std::string deviceId)
{
    m_devices.remove(deviceId);
    m_requestedDeviceIds.erase(deviceId);
    co_await m_saver.deleteDevice(deviceId);
    m_hooks.notify();
}

void PairingFlow::finishChange(const WorkspaceSaver::Outcome &saved)
{
    m_hooks.notify();
    if (saved.failure)
        std::rethrow_exception(saved.failure);
}

void PairingFlow::saveInBackground()
{
    startDetached(saveUnawaited(m_saver), kHostTag);
}

// --- The current client ----------------------------------------------------------------------

QCoro::Task<void> PairingFlow::dropCurrentClient(DisconnectReason reason)
{
    bool dropped = false;
    if (m_link.currentDeviceId()) {
        logLine(kHostTag, "Kicking current client: " + *m_link.currentDeviceId());
        // Sent before the channel closes, so the phone can tell this end from a lost link.
        m_link.sendSignaling(m_link.currentClient(), SignalingType::disconnect,
                             Json{{"reason", std::string(name(reason))}});
        // It is no longer served: shown offline, last seen now.
        if (m_devices.contains(*m_link.currentDeviceId())) {
            m_devices.replace(*m_link.currentDeviceId(),
                              {.presence = DevicePresence::offline, .lastSeenAt = m_timers.now()});
            dropped = true;
        }
    }
    m_link.clearCurrentClient();
    m_hooks.clientDropped();
    if (dropped)
        saveInBackground();
    co_await m_link.closeSession();
    m_hooks.notify();
}

void PairingFlow::tellCurrentClientHostClosing()
{
    if (!m_link.currentDeviceId())
        return;
    logLine(kHostTag, "Telling the current client the host is closing: " + *m_link.currentDeviceId());
    m_link.sendSignaling(m_link.currentClient(), SignalingType::disconnect,
                         Json{{"reason", std::string(name(DisconnectReason::hostClosing))}});
}

void PairingFlow::handleCurrentClientLeft()
{
    if (m_link.currentDeviceId() && m_devices.contains(*m_link.currentDeviceId())) {
        logLine(kHostTag, "Current client left: " + *m_link.currentDeviceId());
        m_devices.replace(*m_link.currentDeviceId(),
                          {.presence = DevicePresence::offline, .lastSeenAt = m_timers.now()});
        saveInBackground();
    }
    m_link.clearCurrentClient();
    m_hooks.clientDropped();
    startDetached(m_link.closeSession(), kHostTag);
    m_hooks.notify();
}

void PairingFlow::handleClientGone(SignalingClientId client)
{
    // A phone that leaves before the user decides is not asked about any longer.
    if (m_pendingDevice && client == m_pendingClient) {
        const std::string id = m_pendingDevice->id;
        logLine(kHostTag, "Pending phone has left: " + id);
        // Only the record the request made; a trusted phone whose id was used stays as it is.
        const Device *stored = m_devices.find(id);
        if (stored && stored->trustLevel == TrustLevel::pending)
            m_devices.replace(id, {.presence = DevicePresence::offline});
        clearPending();
        m_hooks.notify();
    }
    // A phone that vanishes without saying so leaves like one that sent disconnect.
    if (m_link.isCurrentClient(client))
        handleCurrentClientLeft();
}

} // namespace bruneld
