#pragma once

// The phone's peer session over the real WebRTC session: it forwards every call and turns the
// session's callbacks into PhonePeerSession's signals.
//
// Threads: GUI thread only, as RtcSession.

#include "infrastructure/webrtc/rtc_session.h"
#include "state/mobile/phone_peer_session.h"

namespace bruneld {

class RtcPhonePeerSession final : public PhonePeerSession
{
    Q_OBJECT

public:
    explicit RtcPhonePeerSession(RtcSession::Options options, QObject *parent = nullptr);
    ~RtcPhonePeerSession() override;

    QCoro::Task<SessionDescription> acceptOffer(SessionDescription offer) override;
    QCoro::Task<void> addIceCandidate(IceCandidate candidate) override;
    bool send(const DataChannelMessage &message) override;
    bool isOpen() const override;
    QCoro::Task<bool> waitForQueuedAtMost(std::uint64_t limit) override;
    QCoro::Task<void> close() override;

private:
    RtcSession m_session;
};

} // namespace bruneld
