#pragma once

// What the phone needs of its peer session: one WebRTC connection at a time with the
// "commands" data channel, the phone always answering the host's offer. The WebRTC-backed
// session implements it; tests of the session and upload logic use a scripted one.
//
// Threads: GUI thread only; the signals come from the event loop or from inside a call, never
// from another thread.

#include "infrastructure/signaling/envelope.h"
#include "infrastructure/signaling/session_description.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <string>

namespace bruneld {

class PhonePeerSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PhonePeerSession() override = default;

    // Sets the offer as remote description and returns the answer set as local one. Throws
    // TransportError when the stack refuses.
    virtual QCoro::Task<SessionDescription> acceptOffer(SessionDescription offer) = 0;
    // Does nothing without a connection.
    virtual QCoro::Task<void> addIceCandidate(IceCandidate candidate) = 0;
    // False, sending nothing, unless the channel is open.
    virtual bool send(const DataChannelMessage &message) = 0;
    virtual bool isOpen() const = 0;
    // True once at most `limit` bytes wait to go out; false when the channel is not open or
    // closes first.
    virtual QCoro::Task<bool> waitForQueuedAtMost(std::uint64_t limit) = 0;
    // Drops the channel and the connection.
    virtual QCoro::Task<void> close() = 0;

Q_SIGNALS:
    // A well-formed message, shared and immutable, so a listener may hand it to a worker.
    void messageShared(const std::shared_ptr<const bruneld::DataChannelMessage> &message);
    void localCandidate(const bruneld::IceCandidate &candidate);
    void dataChannelOpened();
    // The open channel closed without close() being called.
    void dataChannelClosed();
    // The host stopped answering while nothing was closed.
    void connectionLost(const std::string &reason);
};

} // namespace bruneld
