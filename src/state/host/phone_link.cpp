/*
 * Ties the signaling server and the peer session to one current client, and filters what both
 * report by it. start() creates the two and wires their signals; before that, queries give 0,
 * false or an empty string and sends go nowhere. The owner answers a pair request by setting the
 * current client and then starting negotiation, since the offer is sent only to that client. The
 * phone's answer and candidates come back through handleSignaling, while local candidates go out
 * through sendLocalCandidate.
 */
#include "state/host/phone_link.h"

#include "infrastructure/signaling/signaling_body.h"
#include "infrastructure/signaling/signaling_server.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "state/log_tags.h"

namespace bruneld {

namespace {

// Keeps the key in the message with a null value when there is no text.
Json textOrNull(const std::optional<std::string> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

PhoneLink::PhoneLink(Options options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

PhoneLink::~PhoneLink()
{
    // Sockets closing as the server goes are no departures to report.
    if (m_server)
        m_server->disconnect(this);
    // Members are destroyed before the QObject base cuts its connections, and m_currentDeviceId
    // goes first as the last one declared. A signal from the dying peer session would otherwise
    // run a lambda that reads it.
    if (m_peer)
        m_peer->disconnect(this);
}

void PhoneLink::start()
{
    if (m_server)
        return;
    SignalingServer::Options serverOptions;
    serverOptions.preferredPort = m_options.signalingPort;
    serverOptions.listenAddress = m_options.listenAddress;
    serverOptions.certificateFile = m_options.certificateFile;
    auto server = std::make_unique<SignalingServer>(serverOptions);
    server->start();
    // Stored only once it has started: if start() throws, m_server stays null, isStarted() stays
    // false and a later call can try again.
    m_server = std::move(server);

    // Calling an empty std::function would throw, hence the test. The factory may also return
    // null, which ends in the same state: signaling works, without a peer session.
    if (m_options.makePeerSession)
        m_peer = m_options.makePeerSession();
    if (!m_peer)
        logLine(kHostTag, "No peer session available: accepted phones get no WebRTC offer");

    connect(m_server.get(), &SignalingServer::messageReceived, this, &PhoneLink::handleSignaling);
    // Passed on for every client, current or not, so the receiver has to compare the id itself.
    connect(m_server.get(), &SignalingServer::clientDisconnected, this, &PhoneLink::clientGone);
    if (m_peer) {
        connect(m_peer.get(), &PeerSession::messageReceived, this, [this](const DataChannelMessage &message) {
            // A session being closed may still deliver; a phone that was dropped controls nothing.
            if (!m_currentDeviceId) {
                logLine(kHostTag, "No current client → dropped " + logForm(message.type));
                return;
            }
            Q_EMIT dataReceived(message);
        });
        connect(m_peer.get(), &PeerSession::localCandidate, this, &PhoneLink::sendLocalCandidate);
        connect(m_peer.get(), &PeerSession::dataChannelOpened, this, &PhoneLink::dataChannelOpened);
        // Once the current client is cleared, its channel closing is no news and is not reported.
        connect(m_peer.get(), &PeerSession::dataChannelClosed, this, [this] {
            if (m_currentDeviceId)
                Q_EMIT dataChannelClosed();
        });
        connect(m_peer.get(), &PeerSession::connectionLost, this, [this] {
            if (m_currentDeviceId)
                Q_EMIT peerConnectionLost();
        });
    }
}

std::uint16_t PhoneLink::port() const
{
    return m_server ? m_server->port() : 0;
}

bool PhoneLink::isCurrentClient(SignalingClientId client) const
{
    // Id 0 means no client. Without the first test, 0 would match the cleared m_currentClient.
    return client && m_currentDeviceId && client == m_currentClient;
}

bool PhoneLink::isConnected(SignalingClientId client) const
{
    return client && m_server && m_server->isConnected(client);
}

std::string PhoneLink::certificateFingerprint() const
{
    return m_server ? m_server->certificateFingerprint() : std::string();
}

bool PhoneLink::isSecure(SignalingClientId client) const
{
    return client && m_server && m_server->isSecure(client);
}

std::string PhoneLink::peerAddress(SignalingClientId client) const
{
    return client && m_server ? m_server->peerAddress(client) : std::string();
}

void PhoneLink::vouchFor(SignalingClientId client)
{
    if (m_server && client)
        m_server->vouchFor(client);
}

void PhoneLink::setCurrentClient(SignalingClientId client, std::string deviceId)
{
    // Only records who is served. The id and the device id change together, because the checks
    // here read both; closing the old session or making an offer is left to the caller.
    m_currentClient = client;
    m_currentDeviceId = std::move(deviceId);
}

void PhoneLink::clearCurrentClient()
{
    m_currentClient = 0;
    m_currentDeviceId.reset();
}

bool PhoneLink::isDataChannelOpen() const
{
    return m_peer && m_peer->isOpen();
}

void PhoneLink::sendSignaling(SignalingClientId client, SignalingType type, Json body)
{
    if (m_server && client)
        m_server->send(client, SignalingMessage{.type = type, .data = std::move(body)});
}

bool PhoneLink::sendData(DataMessageType type, Json body)
{
    return m_peer && m_peer->send(DataChannelMessage{.type = type, .data = std::move(body)});
}

bool PhoneLink::sendEncoded(EncodedText text)
{
    return m_peer && m_peer->sendEncoded(std::move(text));
}

QCoro::Task<void> PhoneLink::closeSession()
{
    // The current client stays set; the caller clears it separately.
    if (m_peer)
        co_await m_peer->close();
}

QCoro::Task<void> PhoneLink::startNegotiation(SignalingClientId client)
{
    if (!m_peer)
        co_return;
    logLine(kHostTag, "Starting WebRTC negotiation (creating offer)");
    // Other events run while this waits, so the current client may be replaced or cleared before
    // it resumes. A TransportError from here goes to whoever awaits this task.
    const SessionDescription offer = co_await m_peer->createOffer();
    if (!isCurrentClient(client)) {
        logLine(kHostTag, "Client changed while the offer was made → offer dropped");
        co_return;
    }
    logLine(kHostTag, "SDP offer created, sending to mobile");
    sendSignaling(client, SignalingType::sdpOffer, Json{{"sdp", offer.sdp}, {"type", offer.type}});
}

void PhoneLink::handleSignaling(const SignalingMessage &message, SignalingClientId client)
{
    logLine(kHostTag,
            "Signaling received: " + std::string(name(message.type)) + " " + logQuote(bodyKeyList(message.data)));
    // Qt does not support exceptions leaving a slot, so a bad body ends here: it costs that one
    // message and leaves the current client unchanged.
    try {
        switch (message.type) {
        case SignalingType::pairRequest:
            // Not limited to the current client, since a phone asking to pair usually is not that
            // yet.
            Q_EMIT pairRequested(message.data, client);
            break;
        case SignalingType::sdpAnswer:
            if (isCurrentClient(client) && m_peer) {
                // The body is read before the task starts, so a missing field is caught below and
                // the peer session never sees half an answer.
                SessionDescription answer{.sdp = requiredBodyText(message.data, "sdp"),
                                          .type = requiredBodyText(message.data, "type")};
                startDetached(m_peer->setRemoteAnswer(std::move(answer)), kHostTag);
            }
            break;
        case SignalingType::iceCandidate:
            if (isCurrentClient(client) && m_peer) {
                IceCandidate candidate{.candidate = optionalBodyText(message.data, "candidate"),
                                       .sdpMid = optionalBodyText(message.data, "sdpMid"),
                                       .sdpMLineIndex =
                                           lineIndexOf(optionalBodyInteger(message.data, "sdpMLineIndex"))};
                startDetached(m_peer->addIceCandidate(std::move(candidate)), kHostTag);
            }
            break;
        case SignalingType::disconnect:
            if (isCurrentClient(client))
                Q_EMIT currentClientDisconnected();
            break;
        // An sdpOffer goes from host to phone, so one arriving here is ignored, as are the two
        // pairing replies. Listing them instead of using a default lets the compiler point out a
        // type added later.
        case SignalingType::pairAccepted:
        case SignalingType::pairRejected:
        case SignalingType::sdpOffer:
            break;
        }
    } catch (const SignalingBodyError &error) {
        logLine(kHostTag, "Dropped " + logForm(message.type) + ": " + error.what());
    } catch (const std::exception &error) {
        logLine(kHostTag, "Error handling " + logForm(message.type) + ": " + error.what());
    }
}

void PhoneLink::sendLocalCandidate(const IceCandidate &candidate)
{
    // A session may still find candidates after its client was cleared; there is nobody to send
    // them to.
    if (!m_currentDeviceId)
        return;
    // The index is tested for presence, not value: index 0 is sent as 0, and only a missing one
    // becomes null.
    sendSignaling(m_currentClient, SignalingType::iceCandidate,
                  Json{{"candidate", textOrNull(candidate.candidate)},
                       {"sdpMid", textOrNull(candidate.sdpMid)},
                       {"sdpMLineIndex", candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr)}});
}

} // namespace bruneld
