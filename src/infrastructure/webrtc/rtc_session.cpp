#include "infrastructure/webrtc/rtc_session.h"

#include "infrastructure/network_info/local_addresses.h"
#include "infrastructure/signaling/transport_error.h"
#include "infrastructure/webrtc/internal/message_fragments.h"
#include "infrastructure/webrtc/internal/rtc_engine.h"
#include "infrastructure/webrtc/peer_link_watch.h"
#include "shared/off_thread.h"
#include "shared/runtime/completion.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"

#include <api/data_channel_interface.h>
#include <api/jsep.h>
#include <api/peer_connection_interface.h>
#include <api/set_local_description_observer_interface.h>
#include <api/set_remote_description_observer_interface.h>

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <variant>

namespace bruneld {

namespace {

constexpr char rtcTag[] = "Rtc";
// Without a negotiated value the SDP default applies; fragments never exceed the largest.
constexpr std::size_t defaultMaxMessageBytes = 64 * 1024;
constexpr std::size_t largestFragmentBytes = 256 * 1024;
constexpr std::size_t smallestFragmentBytes = 1024;
// Sends wait for the channel's buffer to drain below this before queuing more.
constexpr std::uint64_t sendHighWaterBytes = 1024 * 1024;
// Each Send waits for the network thread; one turn of the GUI thread's loop hands over at most
// this much, then lets other events in before it goes on.
constexpr std::uint64_t sendBytesPerTurn = 256 * 1024;

// Hands work from the library's threads to the GUI thread, into the context object of one
// connection. Closing it drops everything posted afterwards; deleting the context drops
// what was posted before.
class Mailbox
{
public:
    explicit Mailbox(QObject *context) : m_context(context) {}

    void post(std::function<void()> task)
    {
        std::lock_guard lock(m_mutex);
        if (!m_context)
            return;
        QMetaObject::invokeMethod(
            m_context,
            [task = std::move(task)] {
                try {
                    task();
                } catch (const std::exception &error) {
                    logLine(rtcTag, std::string("Peer event handler failed: ") + error.what());
                } catch (...) {
                    logLine(rtcTag, "Peer event handler failed");
                }
            },
            Qt::QueuedConnection);
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_context = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject *m_context;
};

using MailboxPtr = std::shared_ptr<Mailbox>;

TransportError stackError(const webrtc::RTCError &error)
{
    return TransportError(error.message()[0] ? error.message() : "WebRTC operation failed");
}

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

// Called on the signaling thread.
class ChannelObserver final : public webrtc::DataChannelObserver
{
public:
    struct Events
    {
        std::function<void(webrtc::DataChannelInterface::DataState)> stateChanged;
        std::function<void(std::string data, bool binary)> message;
        std::function<void()> drained;
        std::function<void()> overflowed;
    };

    ChannelObserver(MailboxPtr mailbox, Events events, std::size_t maxWaitingMessages, std::size_t maxWaitingBytes)
        : m_mailbox(std::move(mailbox))
        , m_events(std::move(events))
        , m_backlog(std::make_shared<Backlog>())
    {
        m_backlog->maxMessages = maxWaitingMessages;
        m_backlog->maxBytes = maxWaitingBytes;
    }

    void attach(rtc::scoped_refptr<webrtc::DataChannelInterface> channel)
    {
        m_channel = std::move(channel);
        m_channel->RegisterObserver(this);
        // A channel may already be open when it reaches us; its open must not be missed.
        if (m_channel->state() == webrtc::DataChannelInterface::kOpen)
            OnStateChange();
    }

    // On the signaling thread: after this no callback comes, and the channel reference is
    // gone before the library's threads stop.
    void detach()
    {
        if (!m_channel)
            return;
        m_channel->UnregisterObserver();
        m_channel->Close();
        m_channel = nullptr;
    }

    void OnStateChange() override
    {
        const auto state = m_channel->state();
        m_mailbox->post([events = m_events, state] { events.stateChanged(state); });
    }

    void OnMessage(const webrtc::DataBuffer &buffer) override
    {
        // A GUI thread that falls this far behind is not catching up: the session is closed
        // (once) rather than letting the queue grow without end.
        if (m_backlog->overflowed)
            return;
        const std::size_t size = buffer.data.size();
        const std::size_t messages = ++m_backlog->messages;
        const std::size_t bytes = m_backlog->bytes += size;
        if (messages > m_backlog->maxMessages || bytes > m_backlog->maxBytes) {
            m_backlog->overflowed = true;
            m_mailbox->post([events = m_events] { events.overflowed(); });
            return;
        }
        std::string data(buffer.data.cdata<char>(), size);
        m_mailbox->post(
            [events = m_events, backlog = m_backlog, data = std::move(data), binary = buffer.binary, size]() mutable {
                --backlog->messages;
                backlog->bytes -= size;
                events.message(std::move(data), binary);
            });
    }

    void OnBufferedAmountChange(uint64_t) override
    {
        if (!m_drainPosted.exchange(true))
            m_mailbox->post([events = m_events] { events.drained(); });
    }

    void drainHandled() { m_drainPosted = false; }

private:
    MailboxPtr m_mailbox;
    Events m_events;
    std::shared_ptr<Backlog> m_backlog;
    rtc::scoped_refptr<webrtc::DataChannelInterface> m_channel;
    std::atomic<bool> m_drainPosted{false};
};

// Called on the signaling thread.
class ConnectionObserver final : public webrtc::PeerConnectionObserver
{
public:
    ConnectionObserver(MailboxPtr mailbox, ChannelObserver *channelObserver,
                       std::function<void(rtc::scoped_refptr<webrtc::DataChannelInterface>)> channelArrived,
                       std::function<void(IceCandidate)> candidateFound, std::function<void(PeerLinkState)> linkChanged)
        : m_mailbox(std::move(mailbox))
        , m_channelObserver(channelObserver)
        , m_channelArrived(std::move(channelArrived))
        , m_candidateFound(std::move(candidateFound))
        , m_linkChanged(std::move(linkChanged))
    {
    }

    void OnStandardizedIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState state) override
    {
        using Ice = webrtc::PeerConnectionInterface;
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
        m_mailbox->post([changed = m_linkChanged, link] { changed(link); });
    }

    void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState) override {}
    void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState) override {}

    void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel) override
    {
        // Posted first, so the GUI side knows the channel before any of its events; the
        // observer is registered here, before anything can be received on it.
        m_mailbox->post([arrived = m_channelArrived, channel] { arrived(channel); });
        m_channelObserver->attach(channel);
    }

    void OnIceCandidate(const webrtc::IceCandidateInterface *candidate) override
    {
        IceCandidate found;
        std::string text;
        if (candidate->ToString(&text))
            found.candidate = std::move(text);
        found.sdpMid = candidate->sdp_mid();
        found.sdpMLineIndex = candidate->sdp_mline_index();
        m_mailbox->post([found = std::move(found), handler = m_candidateFound] { handler(found); });
    }

private:
    MailboxPtr m_mailbox;
    ChannelObserver *m_channelObserver;
    std::function<void(rtc::scoped_refptr<webrtc::DataChannelInterface>)> m_channelArrived;
    std::function<void(IceCandidate)> m_candidateFound;
    std::function<void(PeerLinkState)> m_linkChanged;
};

class DescriptionCreated : public webrtc::CreateSessionDescriptionObserver
{
public:
    DescriptionCreated(MailboxPtr mailbox, Completion<SessionDescription> done)
        : m_mailbox(std::move(mailbox))
        , m_done(std::move(done))
    {
    }

    void OnSuccess(webrtc::SessionDescriptionInterface *created) override
    {
        const std::unique_ptr<webrtc::SessionDescriptionInterface> owned(created);
        SessionDescription description;
        owned->ToString(&description.sdp);
        description.type = owned->type();
        m_mailbox->post([done = m_done, description] { done.resolve(description); });
    }

    void OnFailure(webrtc::RTCError error) override
    {
        m_mailbox->post([done = m_done, failure = stackError(error)] { done.fail(failure); });
    }

private:
    MailboxPtr m_mailbox;
    Completion<SessionDescription> m_done;
};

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

std::unique_ptr<webrtc::SessionDescriptionInterface> parseDescription(const SessionDescription &description)
{
    const absl::optional<webrtc::SdpType> type = webrtc::SdpTypeFromString(description.type);
    if (!type)
        throw TransportError("unknown session description type \"" + description.type + "\"");
    webrtc::SdpParseError error;
    auto parsed = webrtc::CreateSessionDescription(*type, description.sdp, &error);
    if (!parsed)
        throw TransportError("session description does not parse: " + error.description);
    return parsed;
}

} // namespace

// A received text on its way to the listeners, in its place in the arrival order.
struct IncomingMessage
{
    bool decoded = false;
    std::shared_ptr<const DataChannelMessage> message; // null for a text that is no message
};

namespace {

// On the GUI thread or a worker.
std::shared_ptr<const DataChannelMessage> decodeReceived(const std::string &text)
{
    try {
        return std::make_shared<const DataChannelMessage>(DataChannelMessage::decode(text));
    } catch (const EnvelopeError &error) {
        if (error.overBound())
            logLine(rtcTag, std::string("Dropped a data-channel message: ") + error.what());
    } catch (const std::exception &) {
    }
    return nullptr; // not an envelope of ours: dropped, the channel stays open
}

} // namespace

struct OutgoingMessage
{
    std::string bytes;
    bool binary = false;
    // A text above the channel's message size: its fragments are cut from it as they go out,
    // so the whole text is never copied into fragments at once.
    std::shared_ptr<FragmentSource> fragments;
};

// One peer connection and its channel; lives on the GUI thread.
struct RtcConnection
{
    explicit RtcConnection(std::size_t maxMessageBytes)
        : mailbox(std::make_shared<Mailbox>(context.get()))
        , assembler(maxMessageBytes)
    {
    }

    std::uint64_t generation = 0;
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    MailboxPtr mailbox;
    std::unique_ptr<ChannelObserver> channelObserver;
    std::unique_ptr<ConnectionObserver> observer;
    std::unique_ptr<PeerLinkWatch> linkWatch;
    rtc::scoped_refptr<webrtc::PeerConnectionInterface> peer;
    // Where the calls that may take long run; the GUI thread never waits for it to take them.
    rtc::Thread *signaling = nullptr;
    rtc::scoped_refptr<webrtc::DataChannelInterface> channel;
    bool open = false;
    std::size_t remoteCandidates = 0; // taken; later ones beyond the bound are dropped
    std::size_t fragmentBytes = defaultMaxMessageBytes;
    std::deque<OutgoingMessage> outgoing;
    // At least what the channel still buffers: what it said when last asked plus what was sent
    // since. Asking is a call to the network thread, so it is made only near the high water.
    std::uint64_t bufferedAtMost = 0;
    std::uint64_t outgoingBytes = 0; // still in `outgoing`
    bool pumpPosted = false;         // a later turn goes on sending
    std::deque<std::shared_ptr<IncomingMessage>> incoming;
    FragmentAssembler assembler;
    // Fails each operation still waiting when the connection closes.
    std::vector<std::function<void(std::exception_ptr)>> pending;

    template <typename T>
    Completion<T> track()
    {
        Completion<T> done;
        pending.push_back([done](std::exception_ptr error) { done.fail(std::move(error)); });
        return done;
    }
};

namespace {

std::uint64_t nextGeneration()
{
    static std::uint64_t generation = 0;
    return ++generation;
}

} // namespace

RtcSession::Options RtcSession::productionOptions()
{
    return Options{
        .iceServers = {"stun:stun.l.google.com:19302", "stun:stun1.l.google.com:19302"},
        .candidateAddresses = [] { return getAllLocalIpAddresses(); },
    };
}

RtcSession::Options RtcSession::loopbackOptions()
{
    return Options{
        .iceServers = {},
        .candidateAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; },
    };
}

RtcSession::RtcSession(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_engine(std::make_unique<RtcEngine>())
{
}

RtcSession::~RtcSession()
{
    shutdownConnection();
    m_engine.reset();
    m_retired.clear();
}

void RtcSession::setOnIceCandidate(std::function<void(const IceCandidate &)> callback)
{
    m_onIceCandidate = std::move(callback);
}

void RtcSession::setOnDataChannelOpen(std::function<void()> callback)
{
    m_onDataChannelOpen = std::move(callback);
}

void RtcSession::setOnDataChannelClosed(std::function<void()> callback)
{
    m_onDataChannelClosed = std::move(callback);
}

void RtcSession::setOnConnectionLost(std::function<void(const std::string &reason)> callback)
{
    m_onConnectionLost = std::move(callback);
}

void RtcSession::handleLinkLost(const std::string &reason)
{
    logLine(rtcTag, "Peer connection lost: " + reason);
    // From a later event: the listener may close this session, and the watch with it.
    QMetaObject::invokeMethod(
        this,
        [this, reason, generation = m_connection->generation] {
            if (m_connection && m_connection->generation == generation && m_onConnectionLost)
                m_onConnectionLost(reason);
        },
        Qt::QueuedConnection);
}

void RtcSession::ensureConnection()
{
    if (m_connection)
        return;
    auto connection = std::make_unique<RtcConnection>(m_options.maxMessageBytes);
    connection->generation = nextGeneration();
    RtcConnection *raw = connection.get();
    connection->channelObserver = std::make_unique<ChannelObserver>(
        connection->mailbox,
        ChannelObserver::Events{
            .stateChanged =
                [this](webrtc::DataChannelInterface::DataState state) {
                    if (state == webrtc::DataChannelInterface::kOpen)
                        handleChannelOpen();
                    else if (state == webrtc::DataChannelInterface::kClosed)
                        handleChannelClosed();
                },
            .message = [this](std::string data, bool binary) { handleChannelMessage(std::move(data), binary); },
            .drained =
                [this, raw] {
                    raw->channelObserver->drainHandled();
                    pumpOutgoing();
                    releaseQueueWaiters(raw->open);
                },
            .overflowed = [this] { handleBacklogOverflow(); },
        },
        m_options.maxWaitingMessages, m_options.maxWaitingBytes);
    connection->observer = std::make_unique<ConnectionObserver>(
        connection->mailbox, connection->channelObserver.get(),
        [raw](rtc::scoped_refptr<webrtc::DataChannelInterface> channel) { raw->channel = std::move(channel); },
        [this](IceCandidate candidate) { handleLocalCandidate(candidate); },
        [raw](PeerLinkState state) {
            if (raw->linkWatch)
                raw->linkWatch->update(state);
        });
    connection->linkWatch =
        std::make_unique<PeerLinkWatch>(m_options.timers ? *m_options.timers : TimerSource::system(),
                                        [this, generation = connection->generation](const std::string &reason) {
                                            // From a timer or a posted event of this connection, never from inside a
                                            // call.
                                            if (m_connection && m_connection->generation == generation)
                                                handleLinkLost(reason);
                                        });
    const std::vector<std::string> addresses =
        m_options.candidateAddresses ? m_options.candidateAddresses() : std::vector<std::string>{"127.0.0.1"};
    connection->peer = m_engine->createPeerConnection(connection->observer.get(), m_options.iceServers, addresses);
    connection->signaling = m_engine->signalingThread();
    m_connection = std::move(connection);
}

void RtcSession::shutdownConnection()
{
    if (!m_connection)
        return;
    std::unique_ptr<RtcConnection> connection = std::move(m_connection);
    connection->mailbox->close();
    connection->linkWatch.reset();
    // On the signaling thread, so it cannot cross a channel arriving at the same moment.
    m_engine->signalingThread()->BlockingCall([&connection] { connection->channelObserver->detach(); });
    if (connection->peer)
        connection->peer->Close();
    connection->channel = nullptr;
    connection->peer = nullptr;
    m_retired.push_back(std::shared_ptr<ChannelObserver>(std::move(connection->channelObserver)));
    m_retired.push_back(std::shared_ptr<ConnectionObserver>(std::move(connection->observer)));
    releaseQueueWaiters(false);
    // Waiting operations learn of the close from a later event, not from inside close().
    for (auto &fail : connection->pending) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [fail = std::move(fail)] { fail(std::make_exception_ptr(TransportError("peer session closed"))); },
            Qt::QueuedConnection);
    }
}

namespace {

// Throws when the connection an operation started on is no longer the session's.
void ensureCurrent(const QPointer<RtcSession> &self, const std::unique_ptr<RtcConnection> &connection,
                   std::uint64_t generation)
{
    if (!self || !connection || connection->generation != generation)
        throw TransportError("peer session closed");
}

// Runs call on the signaling thread, where the library does the work anyway: called from the GUI
// thread it would block there until that thread is done with everything queued before. A
// failure thrown by call fails `done`.
template <typename T>
void onSignalingThread(RtcConnection &connection, Completion<T> done, std::function<void()> call)
{
    connection.signaling->PostTask([call = std::move(call), done, mailbox = connection.mailbox] {
        try {
            call();
        } catch (const std::exception &error) {
            mailbox->post([done, failure = TransportError(error.what())] { done.fail(failure); });
        }
    });
}

enum class Side { local, remote };

QCoro::Task<void> applyDescription(RtcConnection &connection, const SessionDescription &description, Side side)
{
    auto applied = connection.track<std::monostate>();
    // Queued before the first suspension, so candidates added right after queue behind it.
    onSignalingThread(connection, applied,
                      [peer = connection.peer, mailbox = connection.mailbox, applied, description, side] {
                          using Local = DescriptionApplied<webrtc::SetLocalDescriptionObserverInterface>;
                          using Remote = DescriptionApplied<webrtc::SetRemoteDescriptionObserverInterface>;
                          if (side == Side::local)
                              peer->SetLocalDescription(parseDescription(description),
                                                        rtc::make_ref_counted<Local>(mailbox, applied));
                          else
                              peer->SetRemoteDescription(parseDescription(description),
                                                         rtc::make_ref_counted<Remote>(mailbox, applied));
                      });
    co_await applied;
}

// Media sections in an SDP text: lines starting "m=".
std::size_t mediaSectionCount(std::string_view sdp)
{
    std::size_t count = sdp.starts_with("m=") ? 1 : 0;
    for (std::size_t at = sdp.find("\nm="); at != std::string_view::npos; at = sdp.find("\nm=", at + 1))
        ++count;
    return count;
}

} // namespace

QCoro::Task<SessionDescription> RtcSession::createOffer()
{
    ensureConnection();
    const QPointer<RtcSession> self(this);
    RtcConnection &connection = *m_connection;
    const std::uint64_t generation = connection.generation;
    if (!connection.channel) {
        webrtc::DataChannelInit init;
        init.ordered = true;
        init.protocol = "sctp";
        auto created = connection.peer->CreateDataChannelOrError("commands", &init);
        if (!created.ok())
            throw stackError(created.error());
        connection.channel = created.MoveValue();
        connection.channelObserver->attach(connection.channel);
    }
    auto offered = connection.track<SessionDescription>();
    onSignalingThread(connection, offered, [peer = connection.peer, mailbox = connection.mailbox, offered] {
        const auto observer = rtc::make_ref_counted<DescriptionCreated>(mailbox, offered);
        peer->CreateOffer(observer.get(), webrtc::PeerConnectionInterface::RTCOfferAnswerOptions());
    });
    SessionDescription offer = co_await offered;
    ensureCurrent(self, m_connection, generation);
    co_await applyDescription(connection, offer, Side::local);
    ensureCurrent(self, m_connection, generation);
    co_return offer;
}

QCoro::Task<SessionDescription> RtcSession::acceptOffer(SessionDescription offer)
{
    // Each section costs the library time and memory; ours has one.
    if (const std::size_t sections = mediaSectionCount(offer.sdp); sections > maxMediaSections)
        throw TransportError("offer with " + std::to_string(sections) + " media sections refused (at most "
                             + std::to_string(maxMediaSections) + ")");
    ensureConnection();
    const QPointer<RtcSession> self(this);
    RtcConnection &connection = *m_connection;
    const std::uint64_t generation = connection.generation;
    co_await applyDescription(connection, offer, Side::remote);
    ensureCurrent(self, m_connection, generation);
    auto answered = connection.track<SessionDescription>();
    onSignalingThread(connection, answered, [peer = connection.peer, mailbox = connection.mailbox, answered] {
        const auto observer = rtc::make_ref_counted<DescriptionCreated>(mailbox, answered);
        peer->CreateAnswer(observer.get(), webrtc::PeerConnectionInterface::RTCOfferAnswerOptions());
    });
    SessionDescription answer = co_await answered;
    ensureCurrent(self, m_connection, generation);
    co_await applyDescription(connection, answer, Side::local);
    ensureCurrent(self, m_connection, generation);
    co_return answer;
}

QCoro::Task<void> RtcSession::setRemoteAnswer(SessionDescription answer)
{
    if (!m_connection)
        throw TransportError("no peer connection to take the answer");
    const QPointer<RtcSession> self(this);
    const std::uint64_t generation = m_connection->generation;
    co_await applyDescription(*m_connection, answer, Side::remote);
    ensureCurrent(self, m_connection, generation);
}

QCoro::Task<void> RtcSession::addIceCandidate(IceCandidate candidate)
{
    if (!m_connection || !candidate.candidate)
        co_return;
    const QPointer<RtcSession> self(this);
    RtcConnection &connection = *m_connection;
    const std::uint64_t generation = connection.generation;
    // Every candidate is paired and checked on the network thread: a flood would keep it busy.
    if (connection.remoteCandidates >= maxRemoteCandidates) {
        if (connection.remoteCandidates++ == maxRemoteCandidates)
            logLine(rtcTag,
                    "More than " + std::to_string(maxRemoteCandidates) + " remote ICE candidates: dropping the rest");
        co_return;
    }
    ++connection.remoteCandidates;
    auto added = connection.track<std::monostate>();
    onSignalingThread(connection, added,
                      [peer = connection.peer, mailbox = connection.mailbox, added, candidate = std::move(candidate)] {
                          webrtc::SdpParseError error;
                          std::unique_ptr<webrtc::IceCandidateInterface> parsed(webrtc::CreateIceCandidate(
                              candidate.sdpMid.value_or(std::string()), candidate.sdpMLineIndex.value_or(0),
                              *candidate.candidate, &error));
                          if (!parsed)
                              throw TransportError("ICE candidate does not parse: " + error.description);
                          peer->AddIceCandidate(std::move(parsed), [mailbox, added](webrtc::RTCError result) {
                              if (result.ok())
                                  mailbox->post([added] { added.resolve({}); });
                              else
                                  mailbox->post([added, failure = stackError(result)] { added.fail(failure); });
                          });
                      });
    co_await added;
    ensureCurrent(self, m_connection, generation);
}

bool RtcSession::isOpen() const
{
    return m_connection && m_connection->channel && m_connection->open;
}

bool RtcSession::send(const DataChannelMessage &message)
{
    if (!isOpen())
        return false;
    return sendEncoded(message.encode());
}

bool RtcSession::sendEncoded(std::string text)
{
    if (!isOpen())
        return false;
    RtcConnection &connection = *m_connection;
    if (text.size() <= connection.fragmentBytes) {
        connection.outgoingBytes += text.size();
        connection.outgoing.push_back({std::move(text), false, nullptr});
        pumpOutgoing();
        return true;
    }
    EncodedText pieces;
    pieces.append(std::move(text));
    return sendEncoded(std::move(pieces));
}

bool RtcSession::sendEncoded(EncodedText text)
{
    if (!isOpen())
        return false;
    RtcConnection &connection = *m_connection;
    connection.outgoingBytes += text.size();
    if (text.size() <= connection.fragmentBytes) {
        connection.outgoing.push_back({text.joined(), false, nullptr});
    } else {
        // A text above the negotiated maximum would make the library close the channel.
        connection.outgoing.push_back(
            {std::string(), true, std::make_shared<FragmentSource>(std::move(text), connection.fragmentBytes)});
    }
    pumpOutgoing();
    return true;
}

void RtcSession::pumpOutgoing()
{
    if (!m_connection || !m_connection->channel)
        return;
    RtcConnection &connection = *m_connection;
    std::uint64_t sentThisTurn = 0;
    while (!connection.outgoing.empty()) {
        if (sentThisTurn >= sendBytesPerTurn) {
            if (!connection.pumpPosted) {
                connection.pumpPosted = true;
                QMetaObject::invokeMethod(
                    connection.context.get(),
                    [this] {
                        if (m_connection)
                            m_connection->pumpPosted = false;
                        pumpOutgoing();
                        releaseQueueWaiters(m_connection && m_connection->open);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        OutgoingMessage &next = connection.outgoing.front();
        const std::uint64_t size = next.fragments ? connection.fragmentBytes : next.bytes.size();
        if (connection.bufferedAtMost + size > sendHighWaterBytes) {
            connection.bufferedAtMost = connection.channel->buffered_amount();
            if (connection.bufferedAtMost > sendHighWaterBytes)
                return; // resumed by the channel's next buffered-amount change
        }
        std::string fragment;
        if (next.fragments)
            fragment = next.fragments->next();
        const std::string &bytes = next.fragments ? fragment : next.bytes;
        const webrtc::DataBuffer buffer(rtc::CopyOnWriteBuffer(bytes.data(), bytes.size()), next.binary);
        if (!connection.channel->Send(buffer)) {
            logLine(rtcTag, "Data channel refused a message; dropping " + std::to_string(connection.outgoing.size())
                                + " queued");
            connection.outgoing.clear();
            connection.outgoingBytes = 0;
            return;
        }
        connection.outgoingBytes -= std::min<std::uint64_t>(connection.outgoingBytes, bytes.size());
        connection.bufferedAtMost += bytes.size();
        sentThisTurn += bytes.size();
        if (!next.fragments || next.fragments->done())
            connection.outgoing.pop_front();
    }
}

std::uint64_t RtcSession::queuedBytes() const
{
    return m_connection ? m_connection->outgoingBytes + m_connection->bufferedAtMost : 0;
}

QCoro::Task<bool> RtcSession::waitForQueuedAtMost(std::uint64_t limit)
{
    if (!isOpen())
        co_return false;
    RtcConnection &connection = *m_connection;
    if (connection.outgoingBytes + connection.bufferedAtMost > limit && connection.channel)
        connection.bufferedAtMost = connection.channel->buffered_amount();
    if (queuedBytes() <= limit)
        co_return true;
    Completion<bool> done;
    m_queueWaiters.push_back({.limit = limit, .resume = [done](bool open) { done.resolve(open); }});
    co_return co_await done;
}

// Called from channel events; waiters resume from a later event, never inside this one.
void RtcSession::releaseQueueWaiters(bool channelOpen)
{
    if (m_queueWaiters.empty())
        return;
    std::vector<QueueWaiter> released;
    if (!channelOpen || !m_connection) {
        released = std::move(m_queueWaiters);
        m_queueWaiters.clear();
    } else {
        RtcConnection &connection = *m_connection;
        if (connection.channel)
            connection.bufferedAtMost = connection.channel->buffered_amount();
        const std::uint64_t queued = queuedBytes();
        for (auto it = m_queueWaiters.begin(); it != m_queueWaiters.end();) {
            if (queued <= it->limit) {
                released.push_back(std::move(*it));
                it = m_queueWaiters.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (QueueWaiter &waiter : released)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [resume = std::move(waiter.resume), channelOpen] { resume(channelOpen); },
            Qt::QueuedConnection);
}

QCoro::Task<void> RtcSession::close()
{
    shutdownConnection();
    co_return;
}

void RtcSession::handleLocalCandidate(const IceCandidate &candidate)
{
    if (m_onIceCandidate)
        m_onIceCandidate(candidate);
}

void RtcSession::handleChannelOpen()
{
    if (!m_connection || !m_connection->channel)
        return;
    RtcConnection &connection = *m_connection;
    if (connection.open)
        return;
    connection.open = true;
    std::size_t limit = defaultMaxMessageBytes;
    if (const auto transport = connection.peer->GetSctpTransport()) {
        const absl::optional<double> negotiated = transport->Information().MaxMessageSize();
        // Zero means no limit was announced; fragments still stay moderate.
        if (negotiated && *negotiated > 0)
            limit = static_cast<std::size_t>(std::min<double>(*negotiated, largestFragmentBytes));
        else if (negotiated)
            limit = largestFragmentBytes;
    }
    connection.fragmentBytes = std::max(limit, smallestFragmentBytes);
    if (m_onDataChannelOpen)
        m_onDataChannelOpen();
}

void RtcSession::handleChannelClosed()
{
    if (!m_connection)
        return;
    const bool wasOpen = m_connection->open;
    m_connection->open = false;
    m_connection->outgoing.clear();
    m_connection->outgoingBytes = 0;
    m_connection->assembler.reset();
    releaseQueueWaiters(false);
    if (wasOpen && m_onDataChannelClosed)
        m_onDataChannelClosed();
}

void RtcSession::handleBacklogOverflow()
{
    if (!m_connection)
        return;
    logLine(rtcTag, "More than " + std::to_string(m_options.maxWaitingMessages) + " messages or "
                        + std::to_string(m_options.maxWaitingBytes)
                        + " bytes waiting to be handled: closing the session");
    // Not from inside this event: it is delivered to the connection's own context object.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_connection->generation] {
            if (!m_connection || m_connection->generation != generation)
                return;
            const bool wasOpen = m_connection->open;
            shutdownConnection();
            if (wasOpen && m_onDataChannelClosed)
                m_onDataChannelClosed();
        },
        Qt::QueuedConnection);
}

void RtcSession::handleChannelMessage(std::string data, bool binary)
{
    if (!m_connection)
        return;
    FragmentAssembler &assembler = m_connection->assembler;
    if (binary) {
        if (std::optional<ReceivedText> text = assembler.take(std::move(data)))
            publishText(std::move(*text));
        return;
    }
    if (assembler.hasPartial()) {
        logLine(rtcTag, "Dropped an unfinished fragmented message");
        assembler.reset();
    }
    ReceivedText text;
    text.append(std::move(data), 0);
    publishText(std::move(text));
}

void RtcSession::publishText(ReceivedText text)
{
    if (!m_connection)
        return;
    RtcConnection &connection = *m_connection;
    auto incoming = std::make_shared<IncomingMessage>();
    connection.incoming.push_back(incoming);
    if (text.size() <= workerDecodeBytes) {
        incoming->message = decodeReceived(std::move(text).join());
        incoming->decoded = true;
        publishDecoded();
        return;
    }
    // The watcher dies with the connection's context: a closed connection publishes nothing.
    using Watcher = QFutureWatcher<std::shared_ptr<const DataChannelMessage>>;
    auto *watcher = new Watcher(connection.context.get());
    QObject::connect(watcher, &Watcher::finished, watcher, [this, watcher, incoming] {
        watcher->deleteLater();
        // Taken, not copied, so the listeners may hold the last reference and free it off this thread.
        QFuture<std::shared_ptr<const DataChannelMessage>> future = watcher->future();
        incoming->message = future.resultCount() > 0 ? future.takeResult() : nullptr;
        incoming->decoded = true;
        // Outside the mailbox's guard: a listener's failure must not reach the event loop.
        try {
            publishDecoded();
        } catch (const std::exception &error) {
            logLine(rtcTag, std::string("Peer event handler failed: ") + error.what());
        } catch (...) {
            logLine(rtcTag, "Peer event handler failed");
        }
    });
    // Joined there too: the fragments were put together nowhere else.
    watcher->setFuture(
        offThread([text = std::move(text)]() mutable { return decodeReceived(std::move(text).join()); }));
}

void RtcSession::publishDecoded()
{
    if (!m_connection)
        return;
    const std::uint64_t generation = m_connection->generation;
    while (m_connection && m_connection->generation == generation && !m_connection->incoming.empty()
           && m_connection->incoming.front()->decoded) {
        const std::shared_ptr<IncomingMessage> next = m_connection->incoming.front();
        m_connection->incoming.pop_front();
        if (!next->message)
            continue;
        // A listener may close the session: the loop stops with its connection.
        Q_EMIT messageReceived(*next->message);
        Q_EMIT messageShared(next->message);
    }
}

} // namespace bruneld
