/*
 * Puts an RtcSession behind the PeerSession interface. Calls are converted to the session's own
 * types and passed on, while its candidates, channel opening and messages come back as PeerSession
 * signals.
 */
#include "state/rtc_peer_session.h"

#include <limits>

namespace bruneld {

namespace {

// The signaling body may carry any integer; one the stack cannot hold is no line index.
std::optional<int> lineIndexOf(std::optional<std::int64_t> index)
{
    // The range is checked before the narrowing: with a 32-bit int, 4294967296 could otherwise
    // turn into 0, a valid index. So 0 stays 0, while -1 gives nullopt.
    if (!index || *index < 0 || *index > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*index);
}

} // namespace

RtcPeerSession::RtcPeerSession(RtcSession::Options options, QObject *parent)
    : PeerSession(parent)
    , m_session(std::move(options))
{
    m_session.setOnIceCandidate([this](const IceCandidate &candidate) {
        Q_EMIT localCandidate(PeerCandidate{.candidate = candidate.candidate,
                                            .sdpMid = candidate.sdpMid,
                                            .sdpMLineIndex = candidate.sdpMLineIndex});
    });
    m_session.setOnDataChannelOpen([this] { Q_EMIT dataChannelOpened(); });
    // A Qt connection ends with either object, so the destructor clears only the two plain
    // callbacks.
    connect(&m_session, &RtcSession::messageReceived, this, &PeerSession::messageReceived);
}

RtcPeerSession::~RtcPeerSession()
{
    // The session's callbacks point here; they must not outlive this object.
    m_session.setOnIceCandidate({});
    m_session.setOnDataChannelOpen({});
}

QCoro::Task<PeerDescription> RtcPeerSession::createOffer()
{
    const SessionDescription offer = co_await m_session.createOffer();
    co_return PeerDescription{.sdp = offer.sdp, .type = offer.type};
}

// The answer is taken by value: the coroutine's frame then owns it, even if the caller's copy is
// gone before the work ends.
QCoro::Task<void> RtcPeerSession::setRemoteAnswer(PeerDescription answer)
{
    // Named first: g++ 12 mishandles temporaries inside a co_await expression.
    SessionDescription description{.sdp = std::move(answer.sdp), .type = std::move(answer.type)};
    co_await m_session.setRemoteAnswer(std::move(description));
}

QCoro::Task<void> RtcPeerSession::addIceCandidate(PeerCandidate candidate)
{
    // A candidate with an unusable line index is still passed on, with its sdpMid and no index.
    IceCandidate converted{.candidate = std::move(candidate.candidate),
                           .sdpMid = std::move(candidate.sdpMid),
                           .sdpMLineIndex = lineIndexOf(candidate.sdpMLineIndex)};
    co_await m_session.addIceCandidate(std::move(converted));
}

bool RtcPeerSession::send(const DataChannelMessage &message)
{
    return m_session.send(message);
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
