#pragma once

// The host's peer session over the real WebRTC session: it forwards every call and turns the
// session's callbacks into PeerSession's signals.
//
// Threads: GUI thread only, as RtcSession.

#include "infrastructure/webrtc/rtc_session.h"
#include "state/host/peer_session.h"

namespace bruneld {

class RtcPeerSession final : public PeerSession
{
    Q_OBJECT

public:
    explicit RtcPeerSession(RtcSession::Options options, QObject *parent = nullptr);
    ~RtcPeerSession() override;

    QCoro::Task<SessionDescription> createOffer() override;
    QCoro::Task<void> setRemoteAnswer(SessionDescription answer) override;
    QCoro::Task<void> addIceCandidate(IceCandidate candidate) override;
    bool send(const DataChannelMessage &message) override;
    bool sendEncoded(EncodedText text) override;
    bool isOpen() const override;
    QCoro::Task<void> close() override;

private:
    RtcSession m_session;
};

} // namespace bruneld
