// Hosting, the signaling exchange, device trust and the one phone served at a time.

#include "state/host_state.h"

#include "domain/json_values.h"
#include "infrastructure/network_info/local_addresses.h"
#include "shared/detached_task.h"
#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/host/device_secret.h"
#include "state/host/host_trackpad.h"
#include "state/host/pairing_offer.h"
#include "state/host/phone_link.h"
#include "state/host/signaling_body.h"
#include "state/host/workspace_saver.h"

#include <algorithm>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

} // namespace

// --- Hosting and the pairing session ---------------------------------------------------------

QCoro::Task<void> HostState::startHosting()
{
    if (m_link->isStarted())
        co_return;
    m_link->start();
    generatePairingSession();
    logLine(kTag, "Signaling server started on " + m_pairingSession.payload.signalingUrl());

    connect(m_link.get(), &PhoneLink::pairRequested, this, [this](const Json &body, SignalingClientId client) {
        startDetached(handlePairRequestMessage(body, client), kTag);
    });
    connect(m_link.get(), &PhoneLink::currentClientDisconnected, this, &HostState::handleDeviceDisconnect);
    connect(m_link.get(), &PhoneLink::clientGone, this, &HostState::handleClientGone);
    connect(m_link.get(), &PhoneLink::dataReceived, this, &HostState::handleDataMessage);
    connect(m_link.get(), &PhoneLink::dataChannelOpened, this, [this] { pushProfileToMobile("connected"); });
    // Closed by the phone, by the network or by the session's own bounds: the phone left.
    connect(m_link.get(), &PhoneLink::dataChannelClosed, this, [this] {
        logLine(kTag, "Data channel closed → current client left");
        handleDeviceDisconnect();
    });
    m_pairingExpiryTimer = m_timers.periodic(pairingExpiryCheckInterval, [this] { checkPairingExpiry(); });
    notify();
}

void HostState::generatePairingSession()
{
    m_pairingSession =
        makePairingSession(m_hostIdentity, signalingPort(),
                           m_options.localAddresses ? m_options.localAddresses() : getAllLocalIpAddresses(),
                           m_timers.now(), pairingSessionLifetime);
    notify();
}

void HostState::checkPairingExpiry()
{
    if (m_timers.now() > m_pairingSession.expiresAt)
        generatePairingSession();
}

bool HostState::isCurrentPairingToken(std::string_view token) const
{
    return bruneld::isCurrentPairingToken(m_pairingSession, token, m_timers.now());
}

// --- Signaling -------------------------------------------------------------------------------

QCoro::Task<void> HostState::handlePairRequestMessage(Json body, SignalingClientId client)
{
    try {
        co_await handlePairRequest(body, client);
    } catch (const SignalingBodyError &error) {
        logLine(kTag, "Dropped " + logForm(SignalingType::pairRequest) + ": " + error.what());
    } catch (const std::exception &error) {
        logLine(kTag, "Error handling " + logForm(SignalingType::pairRequest) + ": " + error.what());
    }
}

QCoro::Task<void> HostState::handlePairRequest(const Json &body, SignalingClientId client)
{
    const std::string deviceName = boundedDeviceName(optionalBodyText(body, "deviceName").value_or("Unknown device"));
    const std::string deviceId = checkedDeviceId(
        optionalBodyText(body, "deviceId").value_or("dev-" + std::to_string(toEpochMs(m_timers.now()))));
    const std::string token = optionalBodyText(body, "token").value_or("");
    const std::string deviceToken = optionalBodyText(body, "deviceToken").value_or("");
    const bool priority = token == m_pairingSession.payload.token;
    logLine(kTag, "Pair request from \"" + deviceName + "\" (id=" + deviceId
                      + "), priority=" + (priority ? "true" : "false"));

    const Device *known = deviceById(deviceId);
    if (known && known->trustLevel == TrustLevel::trusted && deviceSecretMatches(deviceToken, known->secretHash)) {
        logLine(kTag, "Device already trusted → auto-accept");
        co_await resetCurrentClientSession();
        // Another acceptance may have taken the place while the old session closed.
        while (m_link->currentDeviceId())
            co_await resetCurrentClientSession();
        if (!m_link->isConnected(client)) {
            logLine(kTag, "Phone left before it was accepted: " + deviceId);
            co_return;
        }
        // A revoke or removal may have landed while the old session closed.
        const Device *still = deviceById(deviceId);
        if (!still || still->trustLevel != TrustLevel::trusted
            || !deviceSecretMatches(deviceToken, still->secretHash)) {
            logLine(kTag, "Device is no longer trusted → reject");
            m_link->sendSignaling(client, SignalingType::pairRejected);
            co_return;
        }
        m_link->setCurrentClient(client, deviceId);
        m_link->sendSignaling(client, SignalingType::pairAccepted);
        m_devices.replace(deviceId, {.presence = DevicePresence::connected, .lastSeenAt = m_timers.now()});
        persistInBackground();
        notify();
        co_await m_link->startNegotiation(client);
        co_return;
    }
    if ((known && known->trustLevel == TrustLevel::revoked) || (!known && m_unreadableDeviceIds.contains(deviceId))) {
        logLine(kTag, "Device is revoked → reject");
        m_link->sendSignaling(client, SignalingType::pairRejected);
        co_return;
    }
    // Only someone who can see the host's current pairing code may ask the user.
    if (!isCurrentPairingToken(token)) {
        logLine(kTag, "Pairing code is not current → reject");
        m_link->sendSignaling(client, SignalingType::pairRejected);
        co_return;
    }

    if (known && known->trustLevel == TrustLevel::trusted)
        logLine(kTag, "Trusted device without its device secret → asking the host again");
    logLine(kTag, "Priority QR scan → resetting current session");
    co_await resetCurrentClientSession();
    if (!m_link->isConnected(client)) {
        logLine(kTag, "Pending phone has left: " + deviceId);
        co_return;
    }
    logLine(kTag, "New device → waiting for host approval");
    replacePendingRequest(client, deviceId);
    Device pending;
    pending.id = deviceId;
    pending.name = deviceName;
    pending.presence = DevicePresence::waitingApproval;
    pending.trustLevel = TrustLevel::pending;
    m_pendingDevice = pending;
    m_pendingClient = client;
    // A trusted record asked for without its secret stays as it is until the user decides: the
    // request may come from someone else who learnt the id.
    const Device *stored = deviceById(deviceId);
    if (!stored || stored->trustLevel == TrustLevel::pending) {
        m_devices.upsert(std::move(pending));
        m_requestedDeviceIds.insert(deviceId);
    }
    notify();
}

void HostState::replacePendingRequest(SignalingClientId client, const std::string &deviceId)
{
    if (!m_pendingDevice)
        return;
    const std::string earlier = m_pendingDevice->id;
    if (m_pendingClient != client) {
        logLine(kTag, "Earlier pending request replaced → reject: " + earlier);
        m_link->sendSignaling(m_pendingClient, SignalingType::pairRejected);
    }
    // Only the record that request made; a trusted phone whose id was used stays as it is.
    const Device *stored = deviceById(earlier);
    if (earlier != deviceId && stored && stored->trustLevel == TrustLevel::pending
        && m_requestedDeviceIds.contains(earlier)) {
        m_devices.remove(earlier);
        m_requestedDeviceIds.erase(earlier);
    }
    m_pendingDevice.reset();
    m_pendingClient = 0;
}

// --- Trust -----------------------------------------------------------------------------------

QCoro::Task<void> HostState::approvePendingDevice()
{
    if (!m_pendingDevice)
        co_return;
    if (!m_link->isConnected(m_pendingClient)) {
        logLine(kTag, "Pending phone has left: " + m_pendingDevice->id);
        m_pendingDevice.reset();
        m_pendingClient = 0;
        notify();
        co_return;
    }
    const std::string deviceId = m_pendingDevice->id;
    const SignalingClientId client = m_pendingClient;
    const auto stillPending = [&] {
        return m_pendingDevice && m_pendingDevice->id == deviceId && m_pendingClient == client
               && m_link->isConnected(client);
    };

    co_await resetCurrentClientSession();
    const Device *before = deviceById(deviceId);
    if (!stillPending() || !before) {
        logLine(kTag, "Pending request changed during approval → not accepted: " + deviceId);
        co_return;
    }
    const Device previous = *before;
    const DeviceSecret secret = makeDeviceSecret();
    m_devices.replace(deviceId, {.presence = DevicePresence::connected,
                                 .trustLevel = TrustLevel::trusted,
                                 .lastSeenAt = m_timers.now(),
                                 .secretHash = secret.hash});
    const SaveOutcome saved = co_await saveChanges();
    if (saved.failure) {
        // Rolled back: a trust the store does not hold would be lost at the next start, and
        // the phone would keep a secret the host forgets.
        rollBackApproval(previous, client, secret.hash);
        finishChange(saved);
        co_return;
    }
    notify();
    while (m_link->currentDeviceId())
        co_await resetCurrentClientSession();
    const Device *device = deviceById(deviceId);
    const bool ours = device && device->trustLevel == TrustLevel::trusted && device->secretHash == secret.hash;
    if (!stillPending() || !ours) {
        logLine(kTag, "Pending request changed during approval → not accepted: " + deviceId);
        if (m_pendingDevice && m_pendingDevice->id == deviceId && m_pendingClient == client) {
            m_pendingDevice.reset();
            m_pendingClient = 0;
        }
        if (ours) {
            // The user approved it, but the phone never got its secret: it is offline, and its
            // next request needs the current pairing code and gets a new secret.
            m_devices.replace(deviceId, {.presence = DevicePresence::offline, .secretHash = std::string()});
            finishChange(co_await saveChanges());
        }
        co_return;
    }
    m_link->setCurrentClient(client, deviceId);
    m_link->sendSignaling(client, SignalingType::pairAccepted, Json{{"deviceToken", secret.token}});
    m_pendingDevice.reset();
    m_pendingClient = 0;
    // The trust change notified while the request was still pending.
    notify();
    co_await m_link->startNegotiation(client);
}

void HostState::rollBackApproval(const Device &previous, SignalingClientId client, const std::string &secretHash)
{
    logLine(kTag, "Could not store the approval of " + previous.id + " → rejected; " + lastSaveError());
    const Device *current = deviceById(previous.id);
    if (current && current->secretHash == secretHash)
        m_devices.upsert(previous);
    if (!m_pendingDevice || m_pendingDevice->id != previous.id || m_pendingClient != client)
        return;
    m_link->sendSignaling(client, SignalingType::pairRejected,
                          Json{{"reason", "The host could not store the pairing"}});
    if (previous.trustLevel == TrustLevel::pending && m_requestedDeviceIds.contains(previous.id)) {
        m_devices.remove(previous.id);
        m_requestedDeviceIds.erase(previous.id);
    }
    m_pendingDevice.reset();
    m_pendingClient = 0;
}

void HostState::rejectPendingDevice()
{
    if (m_pendingClient)
        m_link->sendSignaling(m_pendingClient, SignalingType::pairRejected);
    if (m_pendingDevice) {
        // Only the record the request made is forgotten; a trusted phone whose id someone else
        // used stays trusted.
        const Device *stored = deviceById(m_pendingDevice->id);
        if (stored && stored->trustLevel == TrustLevel::pending)
            startDetached(removeDevice(m_pendingDevice->id), kTag);
    }
    m_pendingDevice.reset();
    m_pendingClient = 0;
    notify();
}

QCoro::Task<void> HostState::approveDevice(std::string deviceId)
{
    co_await trustDevice(std::move(deviceId), std::nullopt);
}

QCoro::Task<void> HostState::trustDevice(std::string deviceId, std::optional<std::string> secretHash)
{
    if (!m_devices.contains(deviceId))
        co_return;
    m_devices.replace(deviceId, {.presence = DevicePresence::connected,
                                 .trustLevel = TrustLevel::trusted,
                                 .lastSeenAt = m_timers.now(),
                                 .secretHash = std::move(secretHash)});
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::revokeDevice(std::string deviceId)
{
    if (!m_devices.contains(deviceId))
        co_return;
    m_devices.replace(deviceId, {.presence = DevicePresence::offline, .trustLevel = TrustLevel::revoked});
    if (m_link->currentDeviceId() == deviceId)
        co_await resetCurrentClientSession();
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::removeDevice(std::string deviceId)
{
    m_devices.remove(deviceId);
    m_requestedDeviceIds.erase(deviceId);
    co_await m_saver->deleteDevice(deviceId);
    notify();
}

// --- The current client ----------------------------------------------------------------------

QCoro::Task<void> HostState::resetCurrentClientSession()
{
    bool dropped = false;
    if (m_link->currentDeviceId()) {
        logLine(kTag, "Kicking current client: " + *m_link->currentDeviceId());
        m_link->sendSignaling(m_link->currentClient(), SignalingType::disconnect);
        // It is no longer served: shown offline, last seen now.
        if (m_devices.contains(*m_link->currentDeviceId())) {
            m_devices.replace(*m_link->currentDeviceId(),
                              {.presence = DevicePresence::offline, .lastSeenAt = m_timers.now()});
            dropped = true;
        }
    }
    m_link->clearCurrentClient();
    // Its uploads die with its channel: no one could finish them, and their files would linger.
    m_transfers->discardIncomingTransfers();
    m_trackpadProcessor->reset();
    if (dropped)
        persistInBackground();
    co_await m_link->closeSession();
    notify();
}

void HostState::handleDeviceDisconnect()
{
    if (m_link->currentDeviceId() && m_devices.contains(*m_link->currentDeviceId())) {
        logLine(kTag, "Current client left: " + *m_link->currentDeviceId());
        m_devices.replace(*m_link->currentDeviceId(),
                          {.presence = DevicePresence::offline, .lastSeenAt = m_timers.now()});
        persistInBackground();
    }
    m_link->clearCurrentClient();
    m_transfers->discardIncomingTransfers();
    m_trackpadProcessor->reset();
    startDetached(m_link->closeSession(), kTag);
    notify();
}

void HostState::handleClientGone(SignalingClientId client)
{
    // A phone that leaves before the user decides is not asked about any longer.
    if (m_pendingDevice && client == m_pendingClient) {
        const std::string id = m_pendingDevice->id;
        logLine(kTag, "Pending phone has left: " + id);
        // Only the record the request made; a trusted phone whose id was used stays as it is.
        const Device *stored = deviceById(id);
        if (stored && stored->trustLevel == TrustLevel::pending)
            m_devices.replace(id, {.presence = DevicePresence::offline});
        m_pendingDevice.reset();
        m_pendingClient = 0;
        notify();
    }
    // A phone that vanishes without saying so leaves like one that sent disconnect.
    if (m_link->isCurrentClient(client))
        handleDeviceDisconnect();
}

} // namespace bruneld
