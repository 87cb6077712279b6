/*
 * Adapts the one RtcSession it holds to the interface the phone's state code works with, adding no
 * state or checks of its own, so results and refusals reach the caller just as the session gives
 * them.
 */
#include "state/mobile/rtc_phone_peer_session.h"

namespace bruneld {

RtcPhonePeerSession::RtcPhonePeerSession(RtcSession::Options options, QObject *parent)
    : PhonePeerSession(parent)
    , m_session(std::move(options))
{
    // Signal to signal, so a listener that knows only the base class hears the session without a
    // slot in between; messageShared passes on the same shared message, not a copy.
    connect(&m_session, &RtcSession::localCandidate, this, &PhonePeerSession::localCandidate);
    connect(&m_session, &RtcSession::dataChannelOpened, this, &PhonePeerSession::dataChannelOpened);
    connect(&m_session, &RtcSession::dataChannelClosed, this, &PhonePeerSession::dataChannelClosed);
    connect(&m_session, &RtcSession::connectionLost, this, &PhonePeerSession::connectionLost);
    connect(&m_session, &RtcSession::messageShared, this, &PhonePeerSession::messageShared);
}

RtcPhonePeerSession::~RtcPhonePeerSession() = default;

QCoro::Task<SessionDescription> RtcPhonePeerSession::acceptOffer(SessionDescription offer)
{
    // An exception from the session's task comes out of this co_await and goes on to whoever
    // awaits this one.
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
