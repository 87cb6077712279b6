#include "state/host/rtc_peer_session.h"

namespace bruneld {

RtcPeerSession::RtcPeerSession(RtcSession::Options options, QObject *parent)
    : PeerSession(parent)
    , m_session(std::move(options))
{
    m_session.setOnIceCandidate([this](const IceCandidate &candidate) { Q_EMIT localCandidate(candidate); });
    m_session.setOnDataChannelOpen([this] { Q_EMIT dataChannelOpened(); });
    m_session.setOnDataChannelClosed([this] { Q_EMIT dataChannelClosed(); });
    m_session.setOnConnectionLost([this](const std::string &) { Q_EMIT connectionLost(); });
    connect(&m_session, &RtcSession::messageReceived, this, &PeerSession::messageReceived);
}

RtcPeerSession::~RtcPeerSession()
{
    // The session's callbacks point here; they must not outlive this object.
    m_session.setOnIceCandidate({});
    m_session.setOnDataChannelOpen({});
    m_session.setOnDataChannelClosed({});
    m_session.setOnConnectionLost({});
}

QCoro::Task<SessionDescription> RtcPeerSession::createOffer()
{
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

} // namespace bruneld
