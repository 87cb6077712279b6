#pragma once

// One WebRTC peer connection between host and phone and its single data channel
// "commands", over which every DataChannelMessage travels. The host offers and creates the
// channel; the phone answers and receives it. The session is reusable: after close() the
// next createOffer or acceptOffer builds a new connection, and the listeners carry over.
//
// Threads: every method must be called on the GUI thread, and every signal is emitted there,
// from a posted event (never re-entrantly from inside a call), so a direct connection is the
// right one: the library's events reach listeners in the order it raised them. The WebRTC
// library runs on threads of its own that nothing outside this folder sees.
//
// Text messages larger than the channel's maximum message size are sent as binary fragments
// and put back together by the receiving session (up to Options::maxMessageBytes); other
// binary messages are ignored. Received texts above workerDecodeBytes are decoded on a worker
// thread; messages are delivered in the order they arrived all the same.

#include "infrastructure/signaling/encoded_text.h"
#include "infrastructure/signaling/envelope.h"
#include "infrastructure/signaling/session_description.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class ReceivedText;
class TimerSource;
class RtcEngine;
struct RtcConnection;

class RtcSession final : public QObject
{
    Q_OBJECT

public:
    // Decoding a text this large would hold up the GUI thread for more than a frame.
    static constexpr std::size_t workerDecodeBytes = 256 * 1024;
    // An offer or answer with more media sections is refused: the session needs one, and the library
    // takes seconds over thousands.
    static constexpr std::size_t maxMediaSections = 8;
    // Remote candidates taken per connection; later ones are dropped.
    static constexpr std::size_t maxRemoteCandidates = 64;

    struct Options
    {
        // "stun:host:port" URLs; empty means host candidates only.
        std::vector<std::string> iceServers;
        // The addresses candidates are gathered on, asked for each new connection.
        std::function<std::vector<std::string>()> candidateAddresses;
        // Largest text message put back together from fragments; larger ones are dropped.
        std::size_t maxMessageBytes = 64 * 1024 * 1024;
        // Received messages not yet handled on the GUI thread; beyond either bound the
        // session closes instead of queueing more.
        std::size_t maxWaitingMessages = 4096;
        std::size_t maxWaitingBytes = 64 * 1024 * 1024;
        // The clock of the lost-link grace; null: the system's.
        TimerSource *timers = nullptr;
    };

    // Two public STUN servers and the machine's LAN IPv4 addresses.
    static Options productionOptions();
    // No STUN server, 127.0.0.1 only: nothing leaves the machine.
    static Options loopbackOptions();

    explicit RtcSession(Options options, QObject *parent = nullptr);
    ~RtcSession() override;

    // Host: ensures the connection, creates the channel "commands", makes an offer and sets
    // it as the local description. Throws TransportError with the stack's message, or when
    // the session is closed meanwhile.
    QCoro::Task<SessionDescription> createOffer();
    // Phone: ensures the connection, sets the offer as remote description, makes and sets
    // the answer, and returns it. Throws TransportError for an offer of more than
    // maxMediaSections media sections.
    QCoro::Task<SessionDescription> acceptOffer(SessionDescription offer);
    // Host: sets the phone's answer. Throws TransportError when there is no connection, and for
    // an answer of more than maxMediaSections media sections.
    QCoro::Task<void> setRemoteAnswer(SessionDescription answer);
    // Adds a remote candidate; does nothing without a connection or without candidate text, nor
    // beyond maxRemoteCandidates for one connection.
    QCoro::Task<void> addIceCandidate(IceCandidate candidate);

    // False, sending nothing, unless the channel is open; otherwise queues message.encode()
    // (in order with earlier sends) and returns true.
    bool send(const DataChannelMessage &message);
    // The same for a message already encoded (DataChannelMessage::encode's form), whole or in
    // pieces.
    bool sendEncoded(std::string text);
    bool sendEncoded(EncodedText text);
    bool isOpen() const;

    // Bytes handed to send() that are not yet on the wire: the session's own queue plus, at
    // most, what the channel still buffers. 0 without a connection.
    std::uint64_t queuedBytes() const;
    // Resolves true once queuedBytes() is at most `limit` (at once when it already is), false
    // when the channel is not open or closes first. A sender that waits here before each piece
    // holds at most `limit` plus one piece in memory.
    QCoro::Task<bool> waitForQueuedAtMost(std::uint64_t limit);

    // Closes the channel and the connection, then forgets both. Safe at any time; pending
    // operations of the closed connection fail with TransportError.
    QCoro::Task<void> close();

Q_SIGNALS:
    // Each local candidate found (to forward over signaling).
    void localCandidate(const bruneld::IceCandidate &candidate);
    // The data channel opened.
    void dataChannelOpened();
    // An open channel closed other than by close(): by the peer, the network, or the bound on
    // waiting messages.
    void dataChannelClosed();
    // Once per connection when the peer stopped answering although nobody closed anything: its
    // ICE connection failed, or stayed disconnected for PeerLinkWatch::disconnectedGrace. The
    // connection stays until close().
    void connectionLost(const std::string &reason);
    // A well-formed message received on the channel.
    void messageReceived(const bruneld::DataChannelMessage &message);
    // The same message, shared and immutable, for listeners that keep it or hand it to a
    // worker without copying its body; emitted right after messageReceived.
    void messageShared(const std::shared_ptr<const bruneld::DataChannelMessage> &message);

private:
    void ensureConnection();
    void shutdownConnection();
    void handleChannelOpen();
    void handleChannelClosed();
    void handleChannelMessage(std::string data, bool binary);
    void handleBacklogOverflow();
    void handleLinkLost(const std::string &reason);
    void publishText(ReceivedText text);
    void publishDecoded();

    Options m_options;
    std::unique_ptr<RtcEngine> m_engine;
    std::unique_ptr<RtcConnection> m_connection;
    // Observers of closed connections: the library may call them until its threads stop.
    std::vector<std::shared_ptr<void>> m_retired;
};

} // namespace bruneld
