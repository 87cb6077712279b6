#pragma once

// What the host state needs of its peer session: one WebRTC connection at a time with the
// "commands" data channel, the host always offering. The WebRTC-backed session implements it;
// tests of the session logic may use a scripted one.
//
// Threads: GUI thread only; the signals arrive from the event loop, never re-entrantly.

#include "infrastructure/signaling/encoded_text.h"
#include "infrastructure/signaling/envelope.h"
#include "infrastructure/signaling/session_description.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace bruneld {

class PeerSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PeerSession() override = default;

    // A fresh connection with the data channel, its offer set as the local description.
    // Throws TransportError when the stack refuses.
    virtual QCoro::Task<SessionDescription> createOffer() = 0;
    // Throws TransportError without a connection or when the stack refuses.
    virtual QCoro::Task<void> setRemoteAnswer(SessionDescription answer) = 0;
    // Does nothing without a connection.
    virtual QCoro::Task<void> addIceCandidate(IceCandidate candidate) = 0;
    // False, sending nothing, unless the channel is open.
    virtual bool send(const DataChannelMessage &message) = 0;
    // The same for a message already encoded (DataChannelMessage::encode's form, in pieces), so
    // a large text made elsewhere is not parsed and written again. This default decodes it for
    // sessions that only look at messages.
    virtual bool sendEncoded(EncodedText text) { return send(DataChannelMessage::decode(text.joined())); }
    virtual bool isOpen() const = 0;
    // Drops the channel and the connection; the session stays usable for the next offer.
    virtual QCoro::Task<void> close() = 0;

Q_SIGNALS:
    void messageReceived(const bruneld::DataChannelMessage &message);
    void localCandidate(const bruneld::IceCandidate &candidate);
    void dataChannelOpened();
    // The open channel closed without close() being called (by the peer, the network or the
    // session's own bounds).
    void dataChannelClosed();
    // The phone stopped answering (its link failed or stayed disconnected too long) while
    // nothing was closed.
    void connectionLost();
};

} // namespace bruneld
