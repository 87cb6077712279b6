/*
 * Wraps an RtcSession as a PeerSession by holding it as a member, so both live and die together.
 * Calls go down as they are, signals come up through signal-to-signal connections, and a failure
 * in an awaited call passes through to whoever awaits the wrapper. The two factories differ only
 * in the options they give the session.
 */
#include "state/host/rtc_peer_session.h"

#include "infrastructure/webrtc/rtc_session.h"

namespace bruneld {

namespace {

class RtcPeerSession final : public PeerSession
{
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
    // Destroyed before the PeerSession base, so the connections end while the object they point at
    // still exists.
    RtcSession m_session;
};

} // namespace

RtcPeerSession::RtcPeerSession(RtcSession::Options options, QObject *parent)
    : PeerSession(parent)
    , m_session(std::move(options))
{
    // Connected in the constructor, before a caller can start an offer, so no candidate that the
    // offer raises is missed.
    connect(&m_session, &RtcSession::localCandidate, this, &PeerSession::localCandidate);
    connect(&m_session, &RtcSession::dataChannelOpened, this, &PeerSession::dataChannelOpened);
    connect(&m_session, &RtcSession::dataChannelClosed, this, &PeerSession::dataChannelClosed);
    connect(&m_session, &RtcSession::connectionLost, this, &PeerSession::connectionLost);
    connect(&m_session, &RtcSession::messageReceived, this, &PeerSession::messageReceived);
}

RtcPeerSession::~RtcPeerSession() = default;

QCoro::Task<SessionDescription> RtcPeerSession::createOffer()
{
    // The coroutine reaches m_session through this object, which must therefore outlive the
    // returned task.
    co_return co_await m_session.createOffer();
}

QCoro::Task<void> RtcPeerSession::setRemoteAnswer(SessionDescription answer)
{
    co_await m_session.setRemoteAnswer(std::move(answer));
}

QCoro::Task<void> RtcPeerSession::addIceCandidate(IceCandidate candidate)
{
    co_await m_session.addIceCandidate(std::move(candidate));
}

bool RtcPeerSession::send(const DataChannelMessage &message)
{
    return m_session.send(message);
}

bool RtcPeerSession::sendEncoded(EncodedText text)
{
    return m_session.sendEncoded(std::move(text));
}

bool RtcPeerSession::isOpen() const
{
    return m_session.isOpen();
}

QCoro::Task<void> RtcPeerSession::close()
{
    co_await m_session.close();
}

std::unique_ptr<PeerSession> makeRtcPeerSession()
{
    // No Qt parent is given: the unique_ptr is the sole owner, and a parent would delete the
    // session a second time.
    return std::make_unique<RtcPeerSession>(RtcSession::productionOptions());
}

std::unique_ptr<PeerSession> makeLoopbackRtcPeerSession()
{
    return std::make_unique<RtcPeerSession>(RtcSession::loopbackOptions());
}

} // namespace bruneld
