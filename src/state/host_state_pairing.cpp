// Hosting, the signaling exchange, device trust and the one phone served at a time.

#include "state/host_state.h"

#include "domain/json_values.h"
#include "infrastructure/network_info/local_addresses.h"
#include "infrastructure/signaling/signaling_server.h"
#include "shared/detached_task.h"
#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/host/device_secret.h"
#include "state/host/host_trackpad.h"
#include "state/host/pairing_offer.h"
#include "state/host/signaling_body.h"
#include "state/host/workspace_saver.h"

#include <algorithm>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

Json textOrNull(const std::optional<std::string> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

// --- Hosting and the pairing session ---------------------------------------------------------

QCoro::Task<void> HostState::startHosting()
{
    if (m_signalingServer)
        co_return;
    SignalingServer::Options serverOptions;
    serverOptions.preferredPort = m_options.signalingPort;
    auto server = std::make_unique<SignalingServer>(serverOptions);
    server->start();
    m_signalingServer = std::move(server);

    if (m_options.makePeerSession)
        m_rtcSession = m_options.makePeerSession();
    if (!m_rtcSession)
        logLine(kTag, "No peer session available: accepted phones get no WebRTC offer");

    generatePairingSession();
    logLine(kTag, "Signaling server started on " + m_pairingSession.payload.signalingUrl());

    connect(m_signalingServer.get(), &SignalingServer::messageReceived, this,
            [this](const SignalingMessage &message, SignalingClientId client) {
                startDetached(handleSignaling(message, client), kTag);
            });
    connect(m_signalingServer.get(), &SignalingServer::clientDisconnected, this, &HostState::handleClientGone);
    if (m_rtcSession) {
        connect(m_rtcSession.get(), &PeerSession::messageReceived, this, &HostState::handleDataMessage);
        connect(m_rtcSession.get(), &PeerSession::localCandidate, this, &HostState::sendLocalCandidate);
        connect(m_rtcSession.get(), &PeerSession::dataChannelOpened, this,
                [this] { pushProfileToMobile("connected"); });
        // Closed by the phone, by the network or by the session's own bounds: the phone left.
        connect(m_rtcSession.get(), &PeerSession::dataChannelClosed, this, [this] {
            if (!m_currentDeviceId)
                return;
            logLine(kTag, "Data channel closed → current client left");
            handleDeviceDisconnect();
        });
    }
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

QCoro::Task<void> HostState::handleSignaling(SignalingMessage message, SignalingClientId client)
{
    logLine(kTag, "Signaling received: " + std::string(name(message.type)) + " " + logQuote(bodyKeyList(message.data)));
    try {
        switch (message.type) {
        case SignalingType::pairRequest:
            co_await handlePairRequest(message.data, client);
            break;
        case SignalingType::sdpAnswer:
            if (isCurrentClient(client) && m_rtcSession) {
                SessionDescription answer{.sdp = requiredBodyText(message.data, "sdp"),
                                          .type = requiredBodyText(message.data, "type")};
                startDetached(m_rtcSession->setRemoteAnswer(std::move(answer)), kTag);
            }
            break;
        case SignalingType::iceCandidate:
            if (isCurrentClient(client) && m_rtcSession) {
                IceCandidate candidate{.candidate = optionalBodyText(message.data, "candidate"),
                                       .sdpMid = optionalBodyText(message.data, "sdpMid"),
                                       .sdpMLineIndex =
                                           lineIndexOf(optionalBodyInteger(message.data, "sdpMLineIndex"))};
                startDetached(m_rtcSession->addIceCandidate(std::move(candidate)), kTag);
            }
            break;
        case SignalingType::disconnect:
            if (isCurrentClient(client))
                handleDeviceDisconnect();
            break;
        case SignalingType::pairAccepted:
        case SignalingType::pairRejected:
        case SignalingType::sdpOffer:
            break;
        }
    } catch (const SignalingBodyError &error) {
        logLine(kTag, "Dropped " + logForm(message.type) + ": " + error.what());
    } catch (const std::exception &error) {
        logLine(kTag, "Error handling " + logForm(message.type) + ": " + error.what());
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
        while (m_currentDeviceId)
            co_await resetCurrentClientSession();
        if (!isClientConnected(client)) {
            logLine(kTag, "Phone left before it was accepted: " + deviceId);
            co_return;
        }
        // A revoke or removal may have landed while the old session closed.
        const Device *still = deviceById(deviceId);
        if (!still || still->trustLevel != TrustLevel::trusted
            || !deviceSecretMatches(deviceToken, still->secretHash)) {
            logLine(kTag, "Device is no longer trusted → reject");
            sendSignaling(client, SignalingType::pairRejected);
            co_return;
        }
        setCurrentClient(client, deviceId);
        sendSignaling(client, SignalingType::pairAccepted);
        m_devices.replace(deviceId, {.presence = DevicePresence::connected, .lastSeenAt = m_timers.now()});
        persistInBackground();
        notify();
        co_await startRtcNegotiation(client);
        co_return;
    }
    if ((known && known->trustLevel == TrustLevel::revoked) || (!known && m_unreadableDeviceIds.contains(deviceId))) {
        logLine(kTag, "Device is revoked → reject");
        sendSignaling(client, SignalingType::pairRejected);
        co_return;
    }
    // Only someone who can see the host's current pairing code may ask the user.
    if (!isCurrentPairingToken(token)) {
        logLine(kTag, "Pairing code is not current → reject");
        sendSignaling(client, SignalingType::pairRejected);
        co_return;
    }

    if (known && known->trustLevel == TrustLevel::trusted)
        logLine(kTag, "Trusted device without its device secret → asking the host again");
    logLine(kTag, "Priority QR scan → resetting current session");
    co_await resetCurrentClientSession();
    if (!isClientConnected(client)) {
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
        sendSignaling(m_pendingClient, SignalingType::pairRejected);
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
    if (!isClientConnected(m_pendingClient)) {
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
               && isClientConnected(client);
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
    while (m_currentDeviceId)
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
    setCurrentClient(client, deviceId);
    sendSignaling(client, SignalingType::pairAccepted, Json{{"deviceToken", secret.token}});
    m_pendingDevice.reset();
    m_pendingClient = 0;
    // The trust change notified while the request was still pending.
    notify();
    co_await startRtcNegotiation(client);
}

void HostState::rollBackApproval(const Device &previous, SignalingClientId client, const std::string &secretHash)
{
    logLine(kTag, "Could not store the approval of " + previous.id + " → rejected; " + lastSaveError());
    const Device *current = deviceById(previous.id);
    if (current && current->secretHash == secretHash)
        m_devices.upsert(previous);
    if (!m_pendingDevice || m_pendingDevice->id != previous.id || m_pendingClient != client)
        return;
    sendSignaling(client, SignalingType::pairRejected, Json{{"reason", "The host could not store the pairing"}});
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
        sendSignaling(m_pendingClient, SignalingType::pairRejected);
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
    if (m_currentDeviceId == deviceId)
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
    if (m_currentDeviceId) {
        logLine(kTag, "Kicking current client: " + *m_currentDeviceId);
        sendSignaling(m_currentClient, SignalingType::disconnect);
        // It is no longer served: shown offline, last seen now.
        if (m_devices.contains(*m_currentDeviceId)) {
            m_devices.replace(*m_currentDeviceId, {.presence = DevicePresence::offline, .lastSeenAt = m_timers.now()});
            dropped = true;
        }
    }
    clearCurrentClient();
    // Its uploads die with its channel: no one could finish them, and their files would linger.
    m_transfers->discardIncomingTransfers();
    m_trackpadProcessor->reset();
    if (dropped)
        persistInBackground();
    if (m_rtcSession)
        co_await m_rtcSession->close();
    notify();
}

QCoro::Task<void> HostState::startRtcNegotiation(SignalingClientId client)
{
    if (!m_rtcSession)
        co_return;
    logLine(kTag, "Starting WebRTC negotiation (creating offer)");
    const SessionDescription offer = co_await m_rtcSession->createOffer();
    if (!isCurrentClient(client)) {
        logLine(kTag, "Client changed while the offer was made → offer dropped");
        co_return;
    }
    logLine(kTag, "SDP offer created, sending to mobile");
    sendSignaling(client, SignalingType::sdpOffer, Json{{"sdp", offer.sdp}, {"type", offer.type}});
}

void HostState::handleDeviceDisconnect()
{
    if (m_currentDeviceId && m_devices.contains(*m_currentDeviceId)) {
        logLine(kTag, "Current client left: " + *m_currentDeviceId);
        m_devices.replace(*m_currentDeviceId, {.presence = DevicePresence::offline, .lastSeenAt = m_timers.now()});
        persistInBackground();
    }
    clearCurrentClient();
    m_transfers->discardIncomingTransfers();
    m_trackpadProcessor->reset();
    if (m_rtcSession)
        startDetached(m_rtcSession->close(), kTag);
    notify();
}

void HostState::setCurrentClient(SignalingClientId client, std::string deviceId)
{
    m_currentClient = client;
    m_currentDeviceId = std::move(deviceId);
}

void HostState::clearCurrentClient()
{
    m_currentClient = 0;
    m_currentDeviceId.reset();
}

bool HostState::isCurrentClient(SignalingClientId client) const
{
    return client && m_currentDeviceId && client == m_currentClient;
}

bool HostState::isClientConnected(SignalingClientId client) const
{
    return client && m_signalingServer && m_signalingServer->isConnected(client);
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
    if (isCurrentClient(client))
        handleDeviceDisconnect();
}

void HostState::sendSignaling(SignalingClientId client, SignalingType type, Json body)
{
    if (m_signalingServer && client)
        m_signalingServer->send(client, SignalingMessage{.type = type, .data = std::move(body)});
}

void HostState::sendLocalCandidate(const IceCandidate &candidate)
{
    if (!m_currentDeviceId)
        return;
    sendSignaling(m_currentClient, SignalingType::iceCandidate,
                  Json{{"candidate", textOrNull(candidate.candidate)},
                       {"sdpMid", textOrNull(candidate.sdpMid)},
                       {"sdpMLineIndex", candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr)}});
}

} // namespace bruneld
