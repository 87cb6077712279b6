/*
 * Turns the library's callbacks into events posted to a mailbox, so that session code never runs
 * inside a library call. Channel callbacks become state, message, drain and overflow events, with
 * a shared counter bounding how many received messages may wait. Connection callbacks become link
 * states, candidates and arrived channels, the last handed to the channel observer right after
 * being announced. Description callbacks settle a completion. The posted closures hold copies of
 * the handlers and data and no pointer to the observer that posted them.
 */
#include "infrastructure/webrtc/internal/peer_observers.h"

namespace bruneld {

TransportError stackError(const webrtc::RTCError &error)
{
    // An error may carry an empty message, seen by its first character being the terminator; a
    // fixed text then stands in, so the exception is never blank.
    return TransportError(error.message()[0] ? error.message() : "WebRTC operation failed");
}

std::unique_ptr<webrtc::SessionDescriptionInterface> parseDescription(const SessionDescription &description)
{
    const absl::optional<webrtc::SdpType> type = webrtc::SdpTypeFromString(description.type);
    if (!type)
        throw TransportError("unknown session description type \"" + description.type + "\"");
    webrtc::SdpParseError error;
    auto parsed = webrtc::CreateSessionDescription(*type, description.sdp, &error);
    if (!parsed)
        throw TransportError("session description does not parse: " + error.description);
    // Ownership passes to the caller, who hands it on to the peer connection's set call.
    return parsed;
}

ChannelObserver::ChannelObserver(MailboxPtr mailbox, Events events, std::size_t maxWaitingMessages,
                                 std::size_t maxWaitingBytes)
    : m_mailbox(std::move(mailbox))
    , m_events(std::move(events))
    , m_backlog(std::make_shared<Backlog>())
{
    m_backlog->maxMessages = maxWaitingMessages;
    m_backlog->maxBytes = maxWaitingBytes;
}

void ChannelObserver::attach(rtc::scoped_refptr<webrtc::DataChannelInterface> channel)
{
    m_channel = std::move(channel);
    // Registering comes before the state check: an open that happens between the two is then
    // caught by at least one of them. Both may report it, so the handler must accept a second
    // open.
    m_channel->RegisterObserver(this);
    // A channel may already be open when it reaches us; its open must not be missed.
    if (m_channel->state() == webrtc::DataChannelInterface::kOpen)
        OnStateChange();
}

void ChannelObserver::detach()
{
    // Nothing to undo for a channel that never came, or on a second call.
    if (!m_channel)
        return;
    // Unregistered before closing, so the close made here is not reported back as a state change.
    m_channel->UnregisterObserver();
    m_channel->Close();
    m_channel = nullptr;
}

void ChannelObserver::OnStateChange()
{
    const auto state = m_channel->state();
    m_mailbox->post([events = m_events, state] { events.stateChanged(state); });
}

void ChannelObserver::OnMessage(const webrtc::DataBuffer &buffer)
{
    // A GUI thread that falls this far behind is not catching up: the session is closed
    // (once) rather than letting the queue grow without end.
    if (m_backlog->overflowed)
        return;
    const std::size_t size = buffer.data.size();
    // Counted before the comparison, so exactly the maximum may wait: with a bound of 3 messages,
    // the third is posted and a fourth arriving before one is handled makes 4 and overflows. The
    // message that overflows is dropped, not delivered.
    const std::size_t messages = ++m_backlog->messages;
    const std::size_t bytes = m_backlog->bytes += size;
    if (messages > m_backlog->maxMessages || bytes > m_backlog->maxBytes) {
        m_backlog->overflowed = true;
        m_mailbox->post([events = m_events] { events.overflowed(); });
        return;
    }
    // The buffer belongs to the library for the length of this call, so its bytes are copied
    // before posting.
    std::string data(buffer.data.cdata<char>(), size);
    m_mailbox->post(
        [events = m_events, backlog = m_backlog, data = std::move(data), binary = buffer.binary, size]() mutable {
            // Taken off before the handler runs, so the message being handled no longer counts as
            // waiting. The closure shares ownership of the backlog and can count down without the
            // observer.
            --backlog->messages;
            backlog->bytes -= size;
            events.message(std::move(data), binary);
        });
}

void ChannelObserver::OnBufferedAmountChange(uint64_t)
{
    // The exchange lets one posted event stand for a burst of changes; further ones post nothing
    // until drainHandled() clears the flag.
    if (!m_drainPosted.exchange(true))
        m_mailbox->post([events = m_events] { events.drained(); });
}

ConnectionObserver::ConnectionObserver(MailboxPtr mailbox, ChannelObserver *channelObserver, Events events)
    : m_mailbox(std::move(mailbox))
    , m_channelObserver(channelObserver)
    , m_events(std::move(events))
{
}

void ConnectionObserver::OnStandardizedIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState state)
{
    using Ice = webrtc::PeerConnectionInterface;
    // States without a case below, such as a new connection, stay at checking.
    PeerLinkState link = PeerLinkState::checking;
    switch (state) {
    case Ice::kIceConnectionConnected:
    case Ice::kIceConnectionCompleted:
        link = PeerLinkState::connected;
        break;
    case Ice::kIceConnectionDisconnected:
        link = PeerLinkState::disconnected;
        break;
    case Ice::kIceConnectionFailed:
        link = PeerLinkState::failed;
        break;
    case Ice::kIceConnectionClosed:
        link = PeerLinkState::closed;
        break;
    default:
        break;
    }
    m_mailbox->post([changed = m_events.linkChanged, link] { changed(link); });
}

void ConnectionObserver::OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel)
{
    // Posted first, so the GUI side knows the channel before any of its events; the
    // observer is registered here, before anything can be received on it.
    m_mailbox->post([arrived = m_events.channelArrived, channel] { arrived(channel); });
    m_channelObserver->attach(channel);
}

void ConnectionObserver::OnIceCandidate(const webrtc::IceCandidateInterface *candidate)
{
    IceCandidate found;
    std::string text;
    // If the candidate cannot be written as text, the field stays unset and the handler still gets
    // the rest.
    if (candidate->ToString(&text))
        found.candidate = std::move(text);
    found.sdpMid = candidate->sdp_mid();
    found.sdpMLineIndex = candidate->sdp_mline_index();
    m_mailbox->post([found = std::move(found), handler = m_events.candidateFound] { handler(found); });
}

DescriptionCreated::DescriptionCreated(MailboxPtr mailbox, Completion<SessionDescription> done)
    : m_mailbox(std::move(mailbox))
    , m_done(std::move(done))
{
}

void DescriptionCreated::OnSuccess(webrtc::SessionDescriptionInterface *created)
{
    // The observer owns the description it is given; this frees it on leaving, after its text and
    // type are copied.
    const std::unique_ptr<webrtc::SessionDescriptionInterface> owned(created);
    SessionDescription description;
    owned->ToString(&description.sdp);
    description.type = owned->type();
    m_mailbox->post([done = m_done, description] { done.resolve(description); });
}

void DescriptionCreated::OnFailure(webrtc::RTCError error)
{
    m_mailbox->post([done = m_done, failure = stackError(error)] { done.fail(failure); });
}

} // namespace bruneld
