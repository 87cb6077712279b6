#include "state/mobile/rtc_phone_peer_session.h"

namespace bruneld {

RtcPhonePeerSession::RtcPhonePeerSession(RtcSession::Options options, QObject *parent)
    : PhonePeerSession(parent)
    , m_session(std::move(options))
{
    m_session.setOnIceCandidate([this](const IceCandidate &candidate) { Q_EMIT localCandidate(candidate); });
    m_session.setOnDataChannelOpen([this] { Q_EMIT dataChannelOpened(); });
    m_session.setOnDataChannelClosed([this] { Q_EMIT dataChannelClosed(); });
    m_session.setOnConnectionLost([this](const std::string &reason) { Q_EMIT connectionLost(reason); });
    connect(&m_session, &RtcSession::messageShared, this, &PhonePeerSession::messageShared);
}

RtcPhonePeerSession::~RtcPhonePeerSession()
{
    // The session's callbacks point here; they must not outlive this object.
    m_session.setOnIceCandidate({});
    m_session.setOnDataChannelOpen({});
    m_session.setOnDataChannelClosed({});
    m_session.setOnConnectionLost({});
}

QCoro::Task<SessionDescription> RtcPhonePeerSession::acceptOffer(SessionDescription offer)
{
    co_return co_await m_session.acceptOffer(std::move(offer));
}

QCoro::Task<void> RtcPhonePeerSession::addIceCandidate(IceCandidate candidate)
{
    co_await m_session.addIceCandidate(std::move(candidate));
}

bool RtcPhonePeerSession::send(const DataChannelMessage &message)
{
    return m_session.send(message);
}

bool RtcPhonePeerSession::isOpen() const
{
    return m_session.isOpen();
}

QCoro::Task<bool> RtcPhonePeerSession::waitForQueuedAtMost(std::uint64_t limit)
{
    co_return co_await m_session.waitForQueuedAtMost(limit);
}

QCoro::Task<void> RtcPhonePeerSession::close()
{
    co_await m_session.close();
}

} // namespace bruneld
