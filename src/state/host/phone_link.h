#pragma once

// The host's link to the phones: the signaling server, the one peer session of the run and
// the current client (the one phone served, by its signaling client and device id). It relays
// the WebRTC exchange of the current client, sends to it, and hands on what the host state
// decides about: pair requests from anyone, and the current client's departure and data.
// Messages of any other socket change nothing here.
//
// Threads: GUI thread only; its signals are emitted from the event loop, never from inside
// one of its own calls.

#include "infrastructure/signaling/client_id.h"
#include "infrastructure/signaling/envelope.h"
#include "state/host/peer_session.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bruneld {

class SignalingServer;

class PhoneLink final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // Tried first; when taken, the system picks a port.
        std::uint16_t signalingPort = 9876;
        // Where the signaling server listens; tests keep it on loopback.
        std::string listenAddress = "0.0.0.0";
        // Makes the one peer session of the run at start; empty: accepted phones get no offer.
        std::function<std::unique_ptr<PeerSession>()> makePeerSession{};
        // The host's TLS key and certificate, made when missing; empty: plain signaling only.
        std::string certificateFile{};
    };

    explicit PhoneLink(Options options, QObject *parent = nullptr);
    ~PhoneLink() override;

    // Starts the signaling server (throws TransportError when no port can be bound) and
    // makes the peer session. Once; later calls do nothing.
    void start();
    bool isStarted() const { return m_server != nullptr; }
    // The bound port; 0 before start.
    std::uint16_t port() const;
    // What a phone pins: the SHA-256 of the host's certificate, "" without TLS.
    std::string certificateFingerprint() const;

    const std::optional<std::string> &currentDeviceId() const { return m_currentDeviceId; }
    SignalingClientId currentClient() const { return m_currentClient; }
    bool isCurrentClient(SignalingClientId client) const;
    // Whether that signaling client is still connected.
    bool isConnected(SignalingClientId client) const;
    // Whether that client's connection is encrypted and authenticated to this host; a secret
    // sent over any other could have been read on the way.
    bool isSecure(SignalingClientId client) const;
    // "address:port" of that client while it is connected, else "".
    std::string peerAddress(SignalingClientId client) const;
    // That client's pair request is credible (the current pairing code or a device secret): its
    // socket outranks idle ones when the server makes room.
    void vouchFor(SignalingClientId client);
    void setCurrentClient(SignalingClientId client, std::string deviceId);
    void clearCurrentClient();
    bool isDataChannelOpen() const;

    // Nothing before start or to client 0.
    void sendSignaling(SignalingClientId client, SignalingType type, Json body = Json::object());
    // False, sending nothing, unless the data channel is open.
    bool sendData(DataMessageType type, Json body);
    // The same for a message already encoded, in pieces (the profileSync push).
    bool sendEncoded(EncodedText text);

    // Drops the data channel and the peer connection; the session stays for the next offer.
    QCoro::Task<void> closeSession();
    // Makes a fresh offer and sends it to the client, unless it stopped being the current
    // client meanwhile.
    QCoro::Task<void> startNegotiation(SignalingClientId client);

Q_SIGNALS:
    // A pairRequest, from any socket.
    void pairRequested(const bruneld::Json &body, bruneld::SignalingClientId client);
    // The current client said disconnect.
    void currentClientDisconnected();
    // A signaling client's socket closed.
    void clientGone(bruneld::SignalingClientId client);
    // A data-channel message while there is a current client.
    void dataReceived(const bruneld::DataChannelMessage &message);
    void dataChannelOpened();
    // The open channel of the current client closed without closeSession().
    void dataChannelClosed();
    // The current client's peer connection died without anything being closed.
    void peerConnectionLost();

private:
    void handleSignaling(const SignalingMessage &message, SignalingClientId client);
    void sendLocalCandidate(const IceCandidate &candidate);

    Options m_options;
    std::unique_ptr<SignalingServer> m_server;
    std::unique_ptr<PeerSession> m_peer;
    SignalingClientId m_currentClient = 0;
    std::optional<std::string> m_currentDeviceId;
};

} // namespace bruneld
