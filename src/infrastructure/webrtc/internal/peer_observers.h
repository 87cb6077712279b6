#pragma once

// What the WebRTC library calls back on one connection: the data channel's and the peer
// connection's observers, and those of the description calls. Each copies what it was given and
// posts it through the connection's mailbox to the GUI thread; none of them touches the session.
//
// Threads: the observers are called on the library's signaling thread, never re-entrantly; the
// event handlers they are given run on the GUI thread, from a posted event.

#include "infrastructure/signaling/session_description.h"
#include "infrastructure/signaling/transport_error.h"
#include "infrastructure/webrtc/internal/mailbox.h"
#include "infrastructure/webrtc/peer_link_watch.h"
#include "shared/runtime/completion.h"

#include <api/data_channel_interface.h>
#include <api/jsep.h>
#include <api/peer_connection_interface.h>

#include <QObject>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace bruneld {

TransportError stackError(const webrtc::RTCError &error);
// Throws TransportError for an unknown type or a text that does not parse.
std::unique_ptr<webrtc::SessionDescriptionInterface> parseDescription(const SessionDescription &description);

// Received messages posted to the GUI thread and not yet handled there. Counted on the
// signaling thread, counted down on the GUI thread.
struct Backlog
{
    std::size_t maxMessages = 0;
    std::size_t maxBytes = 0;
    std::atomic<std::size_t> messages{0};
    std::atomic<std::size_t> bytes{0};
    std::atomic<bool> overflowed{false};
};

class ChannelObserver final : public webrtc::DataChannelObserver
{
public:
    struct Events
    {
        std::function<void(webrtc::DataChannelInterface::DataState)> stateChanged;
        std::function<void(std::string data, bool binary)> message;
        std::function<void()> drained;
        // Once, when more messages or bytes wait for the GUI thread than the bounds allow;
        // nothing is received after it.
        std::function<void()> overflowed;
    };

    ChannelObserver(MailboxPtr mailbox, Events events, std::size_t maxWaitingMessages, std::size_t maxWaitingBytes);

    // On the GUI thread for a channel this side created, on the signaling thread for one that
    // arrived.
    void attach(rtc::scoped_refptr<webrtc::DataChannelInterface> channel);
    // On the signaling thread: after this no callback comes, and the channel reference is
    // gone before the library's threads stop.
    void detach();

    void OnStateChange() override;
    void OnMessage(const webrtc::DataBuffer &buffer) override;
    void OnBufferedAmountChange(uint64_t) override;

    // On the GUI thread, once a posted `drained` is handled: the next change posts again.
    void drainHandled() { m_drainPosted = false; }

private:
    MailboxPtr m_mailbox;
    Events m_events;
    std::shared_ptr<Backlog> m_backlog;
    rtc::scoped_refptr<webrtc::DataChannelInterface> m_channel;
    std::atomic<bool> m_drainPosted{false};
};

class ConnectionObserver final : public webrtc::PeerConnectionObserver
{
public:
    struct Events
    {
        // Posted before any event of the channel itself.
        std::function<void(rtc::scoped_refptr<webrtc::DataChannelInterface>)> channelArrived;
        std::function<void(IceCandidate)> candidateFound;
        std::function<void(PeerLinkState)> linkChanged;
    };

    ConnectionObserver(MailboxPtr mailbox, ChannelObserver *channelObserver, Events events);

    void OnStandardizedIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState state) override;
    void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState) override {}
    void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState) override {}
    void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel) override;
    void OnIceCandidate(const webrtc::IceCandidateInterface *candidate) override;

private:
    MailboxPtr m_mailbox;
    ChannelObserver *m_channelObserver;
    Events m_events;
};

// Resolves `done` with the offer or answer made, or fails it with the library's error.
class DescriptionCreated : public webrtc::CreateSessionDescriptionObserver
{
public:
    DescriptionCreated(MailboxPtr mailbox, Completion<SessionDescription> done);

    void OnSuccess(webrtc::SessionDescriptionInterface *created) override;
    void OnFailure(webrtc::RTCError error) override;

private:
    MailboxPtr m_mailbox;
    Completion<SessionDescription> m_done;
};

// Resolves `done` once a local or remote description is set, or fails it with the library's
// error. Interface: the set-local or the set-remote observer.
template <typename Interface>
class DescriptionApplied : public Interface
{
public:
    DescriptionApplied(MailboxPtr mailbox, Completion<std::monostate> done)
        : m_mailbox(std::move(mailbox))
        , m_done(std::move(done))
    {
    }

    void OnSetLocalDescriptionComplete(webrtc::RTCError error) { complete(error); }
    void OnSetRemoteDescriptionComplete(webrtc::RTCError error) { complete(error); }

private:
    void complete(const webrtc::RTCError &error)
    {
        if (error.ok())
            m_mailbox->post([done = m_done] { done.resolve({}); });
        else
            m_mailbox->post([done = m_done, failure = stackError(error)] { done.fail(failure); });
    }

    MailboxPtr m_mailbox;
    Completion<std::monostate> m_done;
};

} // namespace bruneld
