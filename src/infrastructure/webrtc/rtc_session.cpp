/*
 * Runs one peer connection at a time and carries messages over its data channel. Offers, answers
 * and candidates are coroutines that queue library work on the signaling thread and resume when
 * its result is posted back. Received texts pass through fragment assembly and decoding, then
 * leave in arrival order as signals; outgoing ones go through a queue that follows the channel's
 * buffer. A connection is built on first need and replaced after a close, so whatever resumes or
 * arrives later compares its generation with the current one before touching it.
 */
#include "infrastructure/webrtc/rtc_session.h"

#include "infrastructure/network_info/local_addresses.h"
#include "infrastructure/signaling/transport_error.h"
#include "infrastructure/webrtc/internal/message_fragments.h"
#include "infrastructure/webrtc/internal/outgoing_queue.h"
#include "infrastructure/webrtc/internal/peer_observers.h"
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
#include <QMetaObject>
#include <QPointer>

#include <deque>
#include <exception>
#include <string_view>
#include <variant>

namespace bruneld {

namespace {

// Without a negotiated value the SDP default applies; fragments never exceed the largest.
constexpr std::size_t defaultMaxMessageBytes = 64 * 1024;
constexpr std::size_t largestFragmentBytes = 256 * 1024;
constexpr std::size_t smallestFragmentBytes = 1024;

} // namespace

// A received text on its way to the listeners, in its place in the arrival order.
struct IncomingMessage
{
    // Set once decoding has ended, also when it failed. Together with a null message it tells a
    // dropped text from one still being worked on.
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
        // Only a breach of a size bound is logged; other undecodable texts are dropped silently,
        // so a peer sending foreign text does not fill the log.
        if (error.overBound())
            logLine(rtcLogTag, std::string("Dropped a data-channel message: ") + error.what());
    } catch (const std::exception &) {
    }
    return nullptr; // not an envelope of ours: dropped, the channel stays open
}

} // namespace

// One peer connection and its channel; lives on the GUI thread.
struct RtcConnection
{
    explicit RtcConnection(std::size_t maxMessageBytes)
        : mailbox(std::make_shared<Mailbox>(context.get()))
        , outgoing(context.get(), defaultMaxMessageBytes, [this] { return open; })
        , assembler(maxMessageBytes)
    {
    }

    // Tells this connection from a later one of the same session, where a pointer comparison could
    // be fooled by a reused address.
    std::uint64_t generation = 0;
    // Declared ahead of the mailbox and the outgoing queue, whose initialisers take its pointer:
    // members are initialised in declaration order. Destroying it also cancels events still posted
    // to it.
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
    OutgoingQueue outgoing;
    std::deque<std::shared_ptr<IncomingMessage>> incoming;
    FragmentAssembler assembler;
    // Fails each operation still waiting when the connection closes.
    std::vector<std::function<void(std::exception_ptr)>> pending;

    template <typename T>
    Completion<T> track()
    {
        Completion<T> done;
        // The stored copy settles the same operation as the one returned, so closing the
        // connection can end a wait whose library callback will not be delivered.
        pending.push_back([done](std::exception_ptr error) { done.fail(std::move(error)); });
        return done;
    }
};

namespace {

std::uint64_t nextGeneration()
{
    static std::uint64_t generation = 0;
    // The first number issued is 1, so the field's default of 0 never matches a connection in use.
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
    // The connection goes first because closing it needs the engine's signaling thread. The engine
    // then stops its threads, and only after that are the retired observers freed, when no library
    // thread is left to call them.
    shutdownConnection();
    m_engine.reset();
    m_retired.clear();
}

void RtcSession::handleLinkLost(const std::string &reason)
{
    logLine(rtcLogTag, "Peer connection lost: " + reason);
    // From a later event: the listener may close this session, and the watch with it.
    QMetaObject::invokeMethod(
        this,
        [this, reason, generation = m_connection->generation] {
            // Checked again on delivery: between posting and now the connection may have been
            // closed or replaced, and a loss of the old one says nothing about the new.
            if (m_connection && m_connection->generation == generation)
                Q_EMIT connectionLost(reason);
        },
        Qt::QueuedConnection);
}

void RtcSession::ensureConnection()
{
    if (m_connection)
        return;
    // Built in a local and stored at the very end, so if creating the peer connection throws, the
    // session still has no connection and the next call starts afresh.
    auto connection = std::make_unique<RtcConnection>(m_options.maxMessageBytes);
    connection->generation = nextGeneration();
    // Stays valid when the owner moves into m_connection, since the object itself does not move.
    // The handlers that use it run as events of this connection.
    RtcConnection *raw = connection.get();
    connection->channelObserver = std::make_unique<ChannelObserver>(
        connection->mailbox,
        ChannelObserver::Events{
            .stateChanged =
                [this](webrtc::DataChannelInterface::DataState state) {
                    // Connecting and closing are passed over; the session acts on the two settled
                    // states.
                    if (state == webrtc::DataChannelInterface::kOpen)
                        handleChannelOpen();
                    else if (state == webrtc::DataChannelInterface::kClosed)
                        handleChannelClosed();
                },
            .message = [this](std::string data, bool binary) { handleChannelMessage(std::move(data), binary); },
            .drained =
                [raw] {
                    // Cleared before pumping, so a buffer change caused by the sends below posts a
                    // new event instead of being swallowed. Waiters are released last, when the
                    // queue figures reflect what was just sent.
                    raw->channelObserver->drainHandled();
                    raw->outgoing.pump();
                    raw->outgoing.releaseWaiters();
                },
            .overflowed = [this] { handleBacklogOverflow(); },
        },
        m_options.maxWaitingMessages, m_options.maxWaitingBytes);
    connection->observer = std::make_unique<ConnectionObserver>(
        connection->mailbox, connection->channelObserver.get(),
        ConnectionObserver::Events{
            .channelArrived =
                [raw](rtc::scoped_refptr<webrtc::DataChannelInterface> channel) {
                    // The connection keeps the reference; the queue is given a plain pointer,
                    // which shutdownConnection() takes away before the reference goes.
                    raw->channel = std::move(channel);
                    raw->outgoing.attach(raw->channel.get());
                },
            .candidateFound = [this](IceCandidate candidate) { Q_EMIT localCandidate(candidate); },
            .linkChanged =
                [raw](PeerLinkState state) {
                    if (raw->linkWatch)
                        raw->linkWatch->update(state);
                },
        });
    connection->linkWatch =
        std::make_unique<PeerLinkWatch>(m_options.timers ? *m_options.timers : TimerSource::system(),
                                        [this, generation = connection->generation](const std::string &reason) {
                                            // From a timer or a posted event of this connection, never from inside a
                                            // call.
                                            if (m_connection && m_connection->generation == generation)
                                                handleLinkLost(reason);
                                        });
    // Read anew for each connection, so a change of network since the last one is picked up.
    // Without a provider, loopback alone is used.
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
    // Emptied before anything else, so code reached during the teardown sees no connection and a
    // resumed operation fails its check instead of using a half-closed one.
    std::unique_ptr<RtcConnection> connection = std::move(m_connection);
    // Closed before the observers are detached, so what the library still reports during teardown
    // is not handled as news of a live connection.
    connection->mailbox->close();
    connection->linkWatch.reset();
    // On the signaling thread, so it cannot cross a channel arriving at the same moment.
    m_engine->signalingThread()->BlockingCall([&connection] { connection->channelObserver->detach(); });
    if (connection->peer)
        connection->peer->Close();
    // The queue must let go of its plain pointer before the line below drops the channel
    // reference.
    connection->outgoing.attach(nullptr);
    connection->channel = nullptr;
    connection->peer = nullptr;
    // Kept rather than freed, as the library may still hold pointers to the observers; they go in
    // the destructor once its threads have stopped.
    m_retired.push_back(std::shared_ptr<ChannelObserver>(std::move(connection->channelObserver)));
    m_retired.push_back(std::shared_ptr<ConnectionObserver>(std::move(connection->observer)));
    connection->outgoing.failWaiters();
    // Waiting operations learn of the close from a later event, not from inside close().
    for (auto &fail : connection->pending) {
        // Posted to the application object, not to this session or the connection's context, since
        // both may be gone before the event runs and the waiting coroutines must still be resumed.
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
    // The order matters: the connection reference points into the session, so it may be read only
    // once the session is known to be alive. A replaced connection fails on its generation even
    // though the pointer is set.
    if (!self || !connection || connection->generation != generation)
        throw TransportError("peer session closed");
}

// Runs call on the signaling thread, where the library does the work anyway: called from the GUI
// thread it would block there until that thread is done with everything queued before. A
// failure thrown by call fails `done`.
template <typename T>
void onSignalingThread(RtcConnection &connection, Completion<T> done, std::function<void()> call)
{
    // Returns at once. The task holds its own copies of the completion and mailbox, and the
    // callers' closures hold a reference to the peer, so it does not depend on the connection
    // still existing when it runs.
    connection.signaling->PostTask([call = std::move(call), done, mailbox = connection.mailbox] {
        try {
            call();
        } catch (const std::exception &error) {
            // The text is copied into a new error here, because the caught exception ends with
            // this block while the event runs later on the GUI thread.
            mailbox->post([done, failure = TransportError(error.what())] { done.fail(failure); });
        }
    });
}

enum class Side { local, remote };

// Both references are read before the first suspension and the queued task works on copies, so
// neither has to outlive the wait.
QCoro::Task<void> applyDescription(RtcConnection &connection, const SessionDescription &description, Side side)
{
    auto applied = connection.track<std::monostate>();
    // Queued before the first suspension, so candidates added right after queue behind it.
    onSignalingThread(connection, applied,
                      [peer = connection.peer, mailbox = connection.mailbox, applied, description, side] {
                          using Local = DescriptionApplied<webrtc::SetLocalDescriptionObserverInterface>;
                          using Remote = DescriptionApplied<webrtc::SetRemoteDescriptionObserverInterface>;
                          // A description that does not parse throws inside the task, which
                          // onSignalingThread() turns into a failure of the same completion the
                          // observer would have settled.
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
    // A section on the very first line has no line break before it, so it is counted apart. For
    // "v=0\nm=a\nm=b" the start gives 0 and the search finds two, making 2. Lines ending in a
    // carriage return and line feed match as well, since the line feed comes directly before the
    // "m=".
    std::size_t count = sdp.starts_with("m=") ? 1 : 0;
    for (std::size_t at = sdp.find("\nm="); at != std::string_view::npos; at = sdp.find("\nm=", at + 1))
        ++count;
    return count;
}

// Each section costs the library time and memory; ours has one.
void refuseManySections(const SessionDescription &description, const char *kind)
{
    // Counted on the raw text, before the library parses it; a count equal to the maximum still
    // passes.
    if (const std::size_t sections = mediaSectionCount(description.sdp); sections > RtcSession::maxMediaSections)
        throw TransportError(std::string(kind) + " with " + std::to_string(sections)
                             + " media sections refused (at most " + std::to_string(RtcSession::maxMediaSections)
                             + ")");
}

} // namespace

QCoro::Task<SessionDescription> RtcSession::createOffer()
{
    ensureConnection();
    const QPointer<RtcSession> self(this);
    RtcConnection &connection = *m_connection;
    const std::uint64_t generation = connection.generation;
    // A later offer on the same connection keeps the channel it has; creating another would leave
    // the queue and observer on the wrong one.
    if (!connection.channel) {
        webrtc::DataChannelInit init;
        init.ordered = true;
        init.protocol = "sctp";
        auto created = connection.peer->CreateDataChannelOrError("commands", &init);
        // Thrown from here directly, as this call runs on the GUI thread and has no completion to
        // fail.
        if (!created.ok())
            throw stackError(created.error());
        connection.channel = created.MoveValue();
        // Channel and queue are in place before the observer can post an open, which
        // handleChannelOpen() ignores while there is no channel.
        connection.outgoing.attach(connection.channel.get());
        connection.channelObserver->attach(connection.channel);
    }
    auto offered = connection.track<SessionDescription>();
    onSignalingThread(connection, offered, [peer = connection.peer, mailbox = connection.mailbox, offered] {
        const auto observer = rtc::make_ref_counted<DescriptionCreated>(mailbox, offered);
        // The observer is reference counted and the library keeps it until the result is in, so
        // the local reference may end with the task.
        peer->CreateOffer(observer.get(), webrtc::PeerConnectionInterface::RTCOfferAnswerOptions());
    });
    SessionDescription offer = co_await offered;
    // Repeated after each wait: the session may have been closed or destroyed meanwhile, and the
    // connection reference above is valid only while this passes.
    ensureCurrent(self, m_connection, generation);
    co_await applyDescription(connection, offer, Side::local);
    ensureCurrent(self, m_connection, generation);
    // Returned once it is also the local description, so the caller can send it knowing that an
    // answer to it can be applied.
    co_return offer;
}

QCoro::Task<SessionDescription> RtcSession::acceptOffer(SessionDescription offer)
{
    // Refused before a connection is made, so an oversized offer costs neither a peer connection
    // nor its observers.
    refuseManySections(offer, "offer");
    ensureConnection();
    const QPointer<RtcSession> self(this);
    RtcConnection &connection = *m_connection;
    const std::uint64_t generation = connection.generation;
    // The answer is derived from the remote description, so that has to be applied before one is
    // requested.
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
    // Unlike an offer, an answer makes no connection: it has meaning only for the one whose offer
    // it replies to.
    if (!m_connection)
        throw TransportError("no peer connection to take the answer");
    refuseManySections(answer, "answer");
    const QPointer<RtcSession> self(this);
    const std::uint64_t generation = m_connection->generation;
    co_await applyDescription(*m_connection, answer, Side::remote);
    ensureCurrent(self, m_connection, generation);
}

QCoro::Task<void> RtcSession::addIceCandidate(IceCandidate candidate)
{
    // A candidate without text, or one that arrives with no connection, is ignored and the task
    // ends without an error.
    if (!m_connection || !candidate.candidate)
        co_return;
    const QPointer<RtcSession> self(this);
    RtcConnection &connection = *m_connection;
    const std::uint64_t generation = connection.generation;
    // Every candidate is paired and checked on the network thread: a flood would keep it busy.
    if (connection.remoteCandidates >= maxRemoteCandidates) {
        // The increment makes the log line appear once. With a bound of 3, the fourth candidate
        // finds the count at 3, logs and raises it to 4; the fifth compares 4 with 3 and is
        // dropped without a word.
        if (connection.remoteCandidates++ == maxRemoteCandidates)
            logLine(rtcLogTag,
                    "More than " + std::to_string(maxRemoteCandidates) + " remote ICE candidates: dropping the rest");
        co_return;
    }
    // Counted before parsing, so malformed candidates use up the bound too.
    ++connection.remoteCandidates;
    auto added = connection.track<std::monostate>();
    onSignalingThread(connection, added,
                      [peer = connection.peer, mailbox = connection.mailbox, added, candidate = std::move(candidate)] {
                          webrtc::SdpParseError error;
                          // A missing media id becomes an empty string and a missing line index 0,
                          // the first media section.
                          std::unique_ptr<webrtc::IceCandidateInterface> parsed(webrtc::CreateIceCandidate(
                              candidate.sdpMid.value_or(std::string()), candidate.sdpMLineIndex.value_or(0),
                              *candidate.candidate, &error));
                          if (!parsed)
                              throw TransportError("ICE candidate does not parse: " + error.description);
                          // The result may come after this task has returned, so the callback
                          // carries its own copies of the mailbox and completion.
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
    // Encoding waits for the check above, so no work is spent on a message that cannot go out.
    return sendEncoded(message.encode());
}

bool RtcSession::sendEncoded(std::string text)
{
    if (!isOpen())
        return false;
    m_connection->outgoing.push(std::move(text));
    // True means the text was queued, not that it was sent or received; a channel that closes
    // later still discards it.
    return true;
}

bool RtcSession::sendEncoded(EncodedText text)
{
    if (!isOpen())
        return false;
    m_connection->outgoing.push(std::move(text));
    return true;
}

std::uint64_t RtcSession::queuedBytes() const
{
    return m_connection ? m_connection->outgoing.queuedBytes() : 0;
}

QCoro::Task<bool> RtcSession::waitForQueuedAtMost(std::uint64_t limit)
{
    if (!isOpen())
        co_return false;
    // Nothing of the session is read after this wait, so it may resume when the connection has
    // gone.
    QCoro::Task<bool> drained = m_connection->outgoing.waitForAtMost(limit);
    co_return co_await drained;
}

QCoro::Task<void> RtcSession::close()
{
    // Runs before the task is returned, since the coroutine starts at the call: the session is
    // closed even if the caller never awaits it.
    shutdownConnection();
    co_return;
}

void RtcSession::handleChannelOpen()
{
    if (!m_connection || !m_connection->channel)
        return;
    RtcConnection &connection = *m_connection;
    // An open can be reported twice, by the observer's own check on attaching and by the library's
    // callback; the listeners hear of the first.
    if (connection.open)
        return;
    connection.open = true;
    // Settles the fragment size: a negotiated 100000 is used as it is, 1000000 is cut to 262144,
    // zero gives 262144, and with no value known the default of 65536 stays. Taking the minimum as
    // a double before the cast keeps a huge or infinite value from overflowing the integer.
    std::size_t limit = defaultMaxMessageBytes;
    if (const auto transport = connection.peer->GetSctpTransport()) {
        const absl::optional<double> negotiated = transport->Information().MaxMessageSize();
        // Zero means no limit was announced; fragments still stay moderate.
        if (negotiated && *negotiated > 0)
            limit = static_cast<std::size_t>(std::min<double>(*negotiated, largestFragmentBytes));
        else if (negotiated)
            limit = largestFragmentBytes;
    }
    connection.outgoing.setFragmentBytes(std::max(limit, smallestFragmentBytes));
    Q_EMIT dataChannelOpened();
}

void RtcSession::handleChannelClosed()
{
    if (!m_connection)
        return;
    // Remembered so that a channel which closes without having opened raises no closed signal, and
    // a repeated close raises none either.
    const bool wasOpen = m_connection->open;
    // Lowered before the queue is cleared and the waiters are failed, so senders are refused from
    // here on. The signal comes last, as a listener may close the session and the connection with
    // it.
    m_connection->open = false;
    m_connection->outgoing.clear();
    m_connection->assembler.reset();
    m_connection->outgoing.failWaiters();
    if (wasOpen)
        Q_EMIT dataChannelClosed();
}

void RtcSession::handleBacklogOverflow()
{
    if (!m_connection)
        return;
    logLine(rtcLogTag, "More than " + std::to_string(m_options.maxWaitingMessages) + " messages or "
                           + std::to_string(m_options.maxWaitingBytes)
                           + " bytes waiting to be handled: closing the session");
    // Not from inside this event: it is delivered to the connection's own context object.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_connection->generation] {
            if (!m_connection || m_connection->generation != generation)
                return;
            // Read before the shutdown removes the connection. The signal has to be raised here,
            // because shutdownConnection() emits none and the channel's own close is no longer
            // reported.
            const bool wasOpen = m_connection->open;
            shutdownConnection();
            if (wasOpen)
                Q_EMIT dataChannelClosed();
        },
        Qt::QueuedConnection);
}

void RtcSession::handleChannelMessage(std::string data, bool binary)
{
    if (!m_connection)
        return;
    FragmentAssembler &assembler = m_connection->assembler;
    if (binary) {
        // An empty result means there is no text to publish from this fragment; the assembler
        // keeps its state for the next one.
        if (std::optional<ReceivedText> text = assembler.take(std::move(data)))
            publishText(std::move(*text));
        return;
    }
    // A plain text in the middle of a fragmented one means the rest is not coming. The partial
    // text is discarded so that later fragments are not joined to it.
    if (assembler.hasPartial()) {
        logLine(rtcLogTag, "Dropped an unfinished fragmented message");
        assembler.reset();
    }
    ReceivedText text;
    // An unfragmented text becomes a single piece, so both kinds take the same way from here.
    text.append(std::move(data), 0);
    publishText(std::move(text));
}

void RtcSession::publishText(ReceivedText text)
{
    if (!m_connection)
        return;
    RtcConnection &connection = *m_connection;
    auto incoming = std::make_shared<IncomingMessage>();
    // The place in the order is taken before decoding starts. If a large text goes to a worker and
    // a small one after it is decoded at once, the small one waits behind it and both go out when
    // the large one is ready.
    connection.incoming.push_back(incoming);
    // Small texts, up to and including the limit, are decoded here, where a trip to a worker would
    // cost more than it saves; larger ones would hold up the GUI thread.
    if (text.size() <= workerDecodeBytes) {
        incoming->message = decodeReceived(std::move(text).join());
        incoming->decoded = true;
        publishDecoded();
        return;
    }
    // Delivered into the connection's context: a closed connection publishes nothing. Joined
    // there too, since the fragments were put together nowhere else; the work never throws, so
    // every text takes its place in the order.
    offThreadThen(
        connection.context.get(),
        [text = std::move(text)]() mutable -> std::shared_ptr<const DataChannelMessage> {
            // Joining can fail too, for example for lack of memory. The null result still marks
            // the entry as decoded; without it the entry would block every text behind it.
            try {
                return decodeReceived(std::move(text).join());
            } catch (...) {
                return nullptr;
            }
        },
        [this, incoming](std::shared_ptr<const DataChannelMessage> message) {
            // Moved in, so the listeners may hold the last reference and free it off this thread.
            incoming->message = std::move(message);
            // Set after the message and before publishing, since publishDecoded() stops at the
            // first entry that lacks it.
            incoming->decoded = true;
            // A listener's failure reads like one from the mailbox.
            runPeerHandler([this] { publishDecoded(); });
        },
        rtcLogTag);
}

void RtcSession::publishDecoded()
{
    if (!m_connection)
        return;
    const std::uint64_t generation = m_connection->generation;
    // The connection is looked up anew on each round, because a listener may have closed it or
    // caused another to be made. An undecoded entry at the front ends the loop, and its own
    // completion calls this again.
    while (m_connection && m_connection->generation == generation && !m_connection->incoming.empty()
           && m_connection->incoming.front()->decoded) {
        const std::shared_ptr<IncomingMessage> next = m_connection->incoming.front();
        // Removed before the signals, so a nested call from a listener cannot deliver it a second
        // time; the local reference keeps the message alive meanwhile.
        m_connection->incoming.pop_front();
        // A text that did not decode gives up its place without a signal.
        if (!next->message)
            continue;
        // A listener may close the session: the loop stops with its connection.
        Q_EMIT messageReceived(*next->message);
        Q_EMIT messageShared(next->message);
    }
}

} // namespace bruneld
