// The phone's connection life: trying the payload's URLs, pairing, answering the host's offer,
// the watchdogs and disconnecting.

#include "state/mobile/mobile_session.h"

#include "domain/epoch_time.h"
#include "infrastructure/persistence/mobile_storage.h"
#include "infrastructure/signaling/signaling_body.h"
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/transport_error.h"
#include "infrastructure/webrtc/rtc_session.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/log_tags.h"
#include "state/mobile/rtc_phone_peer_session.h"

#include <QPointer>

#include <exception>

namespace bruneld {

namespace {

// The host's secrets are short; anything longer is not kept in the credential store.
constexpr std::size_t kMaxDeviceSecretBytes = 1024;

// Id "a1" with name "Desk" gives "a1:Desk", so a host that changes its name is looked up under a
// new key.
std::string secretKey(const HostIdentity &host)
{
    return host.id + ":" + host.name;
}

} // namespace

// Empty factories are replaced by the real client and peer here, so later code calls them
// unchecked. The device id comes from the clock once, such as "mob-1700000000000" for that many
// milliseconds, and stays the same for all attempts of this object.
MobileSession::MobileSession(std::optional<HostIdentity> hostIdentity, TimerSource &timers,
                             MakeSignalingClient makeClient, MakePeerSession makePeer, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_makeClient(std::move(makeClient))
    , m_makePeer(std::move(makePeer))
    , m_hooks(std::move(hooks))
    , m_hostIdentity(std::move(hostIdentity))
    , m_deviceId("mob-" + std::to_string(toEpochMs(timers.now())))
{
    if (!m_makeClient)
        m_makeClient = [] { return std::make_unique<SignalingClient>(); };
    if (!m_makePeer)
        m_makePeer = [] { return std::make_unique<RtcPhonePeerSession>(RtcSession::productionOptions()); };
}

MobileSession::~MobileSession()
{
    // The connections and timers go before the objects they concern, so that deleting a client or
    // peer cannot call back into a half-destroyed session.
    QObject::disconnect(m_signalingSubscription);
    QObject::disconnect(m_signalingLost);
    if (m_peer)
        forgetPeer(*m_peer);
    m_connectTimeout.reset();
    m_hostWordTimeout.reset();
    // No callback of ours runs now: both can go at once.
    delete m_peer.release();
    delete m_signalingClient.release();
}

void MobileSession::notify()
{
    if (m_hooks.changed)
        m_hooks.changed();
}

std::optional<HostIdentity> MobileSession::recentHost() const
{
    // The host of the running session comes first. disconnect() clears it, and from then on the
    // stored one answers.
    if (m_hostIdentity)
        return m_hostIdentity;
    return m_storage ? m_storage->loadLastHost() : std::nullopt;
}

bool MobileSession::isDataChannelOpen() const
{
    return m_peer && m_peer->isOpen();
}

// False without a peer; otherwise the peer decides. Whether the channel is open is not checked
// here.
bool MobileSession::send(DataMessageType type, Json body)
{
    if (!m_peer)
        return false;
    return m_peer->send(DataChannelMessage{.type = type, .data = std::move(body)});
}

void MobileSession::armWatchdog(std::chrono::seconds delay)
{
    // Assigning replaces the earlier timer handle, so arming again starts a new wait instead of
    // adding a second one.
    m_connectTimeout = m_timers.singleShot(delay, [this] { handleWatchdog(); });
}

void MobileSession::noteSessionEnd(SessionEndNotice::Reason reason, std::string hostName)
{
    // The number rises with each notice, 1, 2, 3, so two endings with the same reason and host can
    // still be told apart.
    const std::int64_t sequence = m_lastSessionEnd ? m_lastSessionEnd->sequence + 1 : 1;
    // The fallback name comes from the current identity, which disconnect() clears. Callers
    // therefore note the end before they start the disconnect.
    if (hostName.empty() && m_hostIdentity)
        hostName = m_hostIdentity->name;
    m_lastSessionEnd = SessionEndNotice{.sequence = sequence, .reason = reason, .hostName = std::move(hostName)};
}

void MobileSession::forgetPeer(PhonePeerSession &peer)
{
    // Cuts the connections from this peer to this object alone; other receivers of the peer's
    // signals keep theirs.
    QObject::disconnect(&peer, nullptr, this, nullptr);
}

void MobileSession::cancelWatchdog()
{
    m_connectTimeout.reset();
}

void MobileSession::handleWatchdog()
{
    m_connectTimeout.reset();
    // Until the data channel opens the session is not usable, whatever the status says.
    if (m_channelOpened)
        return;
    logLine(kMobileTag, "No session with the host in time → giving up");
    noteSessionEnd(SessionEndNotice::Reason::gaveUp);
    startDisconnect();
}

void MobileSession::startDisconnect()
{
    // Callers do not wait for the end: the first part of disconnect() detaches the session, and
    // closing the transports goes on by itself.
    startDetached(disconnect(), kMobileTag);
}

std::optional<std::string> MobileSession::knownDeviceSecret(const HostIdentity &host) const
{
    const auto found = m_deviceSecrets.find(secretKey(host));
    if (found == m_deviceSecrets.end())
        return std::nullopt;
    return found->second;
}

// Tries the addresses in turn and finishes at the first one that takes the pairRequest. It does
// not wait for the host's answer: that arrives through handleSignaling(), while the watchdog armed
// here keeps counting until the channel opens, the host rejects or the session ends.
QCoro::Task<void> MobileSession::connectToHost(PairingPayload payload)
{
    // The session may be destroyed while a co_await is pending. This pointer is null then, so it
    // is tested after a suspension before any member is touched.
    const QPointer<MobileSession> self(this);
    m_status = ConnectionStatus::connecting;
    m_channelOpened = false;
    m_pairRejection = PairRejection::declined;
    m_hostCandidates = 0;
    m_droppedCandidates = 0;
    notify();
    armWatchdog();

    const std::vector<std::string> urls = payload.urlsToTry();
    if (urls.empty()) {
        // Addresses and a fingerprint were given but none was left to try: that is the pinned host
        // without a TLS address. Otherwise the payload is reported as having no addresses.
        logLine(kMobileTag, payload.urls.empty() || payload.fingerprint.empty()
                                ? "connectToHost failed: No signaling URLs in payload"
                                : "connectToHost failed: No TLS address for a pinned host");
        cancelWatchdog();
        // Nothing to try is still an attempt that failed: the user is told, not left waiting.
        noteSessionEnd(SessionEndNotice::Reason::unreachable, payload.hostName);
        m_status = ConnectionStatus::disconnected;
        notify();
        co_return;
    }
    const HostIdentity host{.id = payload.hostId, .name = payload.hostName};
    std::string lastError = "null";
    bool certificateChanged = false;
    for (const std::string &url : urls) {
        // disconnect() may have run while the previous address was being tried; its status ends
        // the loop here instead of starting on the next address.
        if (m_status == ConnectionStatus::disconnected)
            break;
        logLine(kMobileTag, "connectToHost: Attempting " + url);
        // An earlier client's messages say nothing about this attempt.
        QObject::disconnect(m_signalingSubscription);
        QObject::disconnect(m_signalingLost);
        SignalingClient *client = nullptr;
        bool failed = false;
        bool secure = false;
        try {
            ClientPtr made(m_makeClient().release());
            // The raw pointer remembers which client belongs to this attempt. disconnect() moves
            // the member away during a suspension, so the two are compared before the client is
            // used again.
            client = made.get();
            m_signalingClient = std::move(made);
            co_await client->connect(url, payload.fingerprint);
            if (!self)
                co_return;
            m_hostIdentity = host;
            // A secret received during this run comes first; the store is asked only when memory
            // has none.
            std::optional<std::string> secret = knownDeviceSecret(host);
            if (!secret && m_storage)
                secret = co_await m_storage->deviceSecret(host);
            if (!self)
                co_return;
            // Thrown rather than returned, so that a client taken away meanwhile takes the same
            // path as a failed address, and the check at the top of the loop then ends the
            // attempts.
            if (m_signalingClient.get() != client)
                throw std::runtime_error("disconnected while connecting");
            Json body{{"token", payload.token}, {"deviceId", m_deviceId}, {"deviceName", m_deviceName}};
            secure = client->isSecure();
            // Never where a listener could read it.
            if (secret && secure)
                body["deviceToken"] = *secret;
            // Cleared for each request, so that this attempt's pairAccepted is not taken for a
            // repeated one.
            m_pairAccepted = false;
            client->send(SignalingMessage{.type = SignalingType::pairRequest, .data = std::move(body)});
            // Nothing is awaited between the send and these connects, so the coroutine does not
            // yield before it listens for the reply.
            m_signalingSubscription =
                connect(client, &SignalingClient::messageReceived, this, &MobileSession::handleSignaling);
            // The client is captured as the source, which lets handleConnectionLost() ignore a
            // loss reported by an earlier attempt.
            m_signalingLost =
                connect(client, &SignalingClient::connectionLost, this,
                        [this, client](const std::string &reason) { handleConnectionLost(client, reason); });
            m_status = ConnectionStatus::waitingApproval;
            notify();
        } catch (const CertificateMismatchError &error) {
            logLine(kMobileTag, "connectToHost attempt failed for " + url + ": " + error.what());
            lastError = error.what();
            failed = true;
            // Stays set for the rest of the loop: if the first address shows the wrong certificate
            // and the second is merely unreachable, the user is told about the certificate. A
            // later success returns before it is read.
            certificateChanged = true;
        } catch (const std::exception &error) {
            logLine(kMobileTag, "connectToHost attempt failed for " + url + ": " + error.what());
            lastError = error.what();
            failed = true;
        }
        if (!self)
            co_return;
        // The clean-up waits until here because C++ allows no co_await inside a catch block.
        if (failed) {
            if (client && m_signalingClient.get() == client) {
                // Moved out before the wait, so the member is already empty while this client
                // closes. If the member is no longer this client, disconnect() has taken it and
                // closes it itself.
                ClientPtr dropped = std::move(m_signalingClient);
                co_await dropped->disconnect();
                if (!self)
                    co_return;
            }
            continue;
        }
        // The host holds the request already: a store that fails costs the next start its
        // reconnect offer, not this pairing.
        if (m_storage) {
            std::string storeFailure;
            try {
                // A local: no conditional inside the co_await (docs/coroutines.md).
                std::string pinned = secure ? payload.fingerprint : std::string();
                // The fingerprint is stored only if this connection was secure; otherwise an empty
                // one is stored. If this throws, the token below is not written either, and both
                // failures are reported as one.
                co_await m_storage->saveHostConnection(payload.hostId, payload.hostName, url, std::move(pinned));
                if (!self)
                    co_return;
                co_await m_storage->saveDeviceToken(payload.token);
            } catch (const std::exception &error) {
                storeFailure = error.what();
            }
            if (!self)
                co_return;
            if (!storeFailure.empty()) {
                logLine(kMobileTag, "Could not store the host connection: " + storeFailure);
                if (m_hooks.hostConnectionNotStored)
                    m_hooks.hostConnectionNotStored();
            }
        }
        // The watchdog stays armed on purpose: the approval and the opening of the channel are
        // still to come.
        co_return;
    }
    logLine(kMobileTag, "connectToHost error: All attempts failed. Last error: " + lastError);
    cancelWatchdog();
    // A refused certificate says so; an attempt the user gave up on (Cancel) is not reported.
    if (certificateChanged)
        noteSessionEnd(SessionEndNotice::Reason::certificateChanged);
    else if (m_status != ConnectionStatus::disconnected)
        noteSessionEnd(SessionEndNotice::Reason::unreachable, payload.hostName);
    m_status = ConnectionStatus::disconnected;
    notify();
}

// Rebuilds a pairing payload from the stored host, address, token and fingerprint, then follows
// the same path as a new pairing. Without a stored host or address it returns silently; a missing
// token is reported to the user.
QCoro::Task<void> MobileSession::reconnectToLastHost()
{
    const QPointer<MobileSession> self(this);
    if (!m_storage)
        co_return;
    const std::optional<HostIdentity> host = m_storage->loadLastHost();
    const std::optional<std::string> url = m_storage->lastSignalingUrl();
    if (!host || !url)
        co_return;
    std::optional<std::string> token = m_storage->deviceToken();
    if (!token) {
        // The store may have been unlocked since the start.
        token = co_await m_storage->reloadDeviceToken();
        if (!self)
            co_return;
    }
    if (!token) {
        // A store that keeps no secrets is reported as locked, otherwise the pairing key is
        // reported as missing. The connection status is left alone, since no attempt began.
        const bool locked = !m_storage->secretsPersist();
        logLine(kMobileTag, std::string("Reconnect impossible: no pairing token")
                                + (locked ? " (the credential store did not answer)" : ""));
        noteSessionEnd(locked ? SessionEndNotice::Reason::credentialStoreLocked
                              : SessionEndNotice::Reason::noPairingKey,
                       host->name);
        notify();
        co_return;
    }
    PairingPayload payload{
        .version = 1,
        .hostId = host->id,
        .hostName = host->name,
        .urls = {*url},
        .token = *token,
        .expiresAt = m_timers.now() + std::chrono::seconds(3600),
        .fingerprint = m_storage->lastHostFingerprint(),
    };
    co_await connectToHost(std::move(payload));
}

// The source is only compared, never dereferenced: by the time the queued call runs, that client
// or peer may already be gone.
void MobileSession::handleConnectionLost(const void *source, const std::string &what)
{
    // Not from inside the transport's own callback: the disconnect closes that very object.
    QMetaObject::invokeMethod(
        this,
        [this, source, what] {
            // A client or session of an earlier attempt says nothing about this one.
            if (!source || (source != m_signalingClient.get() && source != m_peer.get()))
                return;
            if (m_status == ConnectionStatus::disconnected || m_status == ConnectionStatus::rejected) {
                // Nothing to end; a rejected phone keeps showing so until the user disconnects.
                if (source == m_signalingClient.get()) {
                    QObject::disconnect(m_signalingSubscription);
                    QObject::disconnect(m_signalingLost);
                    m_signalingClient.reset();
                }
                return;
            }
            // The host closes the channel right after its disconnect, which may come second. A
            // closed socket has nothing more to say: its words came before its end.
            if (source == m_peer.get() && m_signalingClient) {
                // A closing channel and a lost peer connection can both report the same end. The
                // first report starts the wait and later ones do not prolong it.
                if (!m_hostWordTimeout)
                    m_hostWordTimeout = m_timers.singleShot(hostWordWait, [this, what] {
                        m_hostWordTimeout.reset();
                        endAsLost(what);
                    });
                return;
            }
            // Reached when the signaling client is lost, or the peer when no client is left to
            // bring the host's reason. A wait still running is cancelled, so the loss is reported
            // once.
            m_hostWordTimeout.reset();
            endAsLost(what);
        },
        Qt::QueuedConnection);
}

void MobileSession::endAsLost(const std::string &what)
{
    logLine(kMobileTag, "Host connection lost: " + what);
    noteSessionEnd(SessionEndNotice::Reason::lost);
    startDisconnect();
}

void MobileSession::handleHostDisconnect(const Json &body)
{
    // The host's own words have arrived, so the pending "lost" ending must not follow them.
    m_hostWordTimeout.reset();
    std::optional<DisconnectReason> reason;
    // A body that is no object, or a reason that is absent or not a string, leaves the reason
    // empty; the ending is then shown as a plain hostEnded.
    if (const Json *value = body.is_object() && body.contains("reason") ? &body.at("reason") : nullptr;
        value && value->is_string())
        reason = parseEnum<DisconnectReason>(value->get<std::string>());
    logLine(kMobileTag, "Host ended the session: " + (reason ? std::string(name(*reason)) : std::string("no reason")));
    // A session already rejected or disconnected gets no second notice, but the disconnect below
    // still runs and clears what is left.
    if (m_status != ConnectionStatus::disconnected && m_status != ConnectionStatus::rejected) {
        SessionEndNotice::Reason shown = SessionEndNotice::Reason::hostEnded;
        if (reason == DisconnectReason::revoked)
            shown = SessionEndNotice::Reason::revoked;
        else if (reason == DisconnectReason::replaced)
            shown = SessionEndNotice::Reason::replaced;
        else if (reason == DisconnectReason::hostClosing)
            shown = SessionEndNotice::Reason::hostClosing;
        noteSessionEnd(shown);
    }
    startDisconnect();
}

// Works in two halves. Before the first co_await it stops the timers, cuts the signals and empties
// the members, so late events find no session. After the transports have closed it clears the
// identity, sets the status and tells the owner.
QCoro::Task<void> MobileSession::disconnect()
{
    const QPointer<MobileSession> self(this);
    cancelWatchdog();
    m_hostWordTimeout.reset();
    QObject::disconnect(m_signalingSubscription);
    QObject::disconnect(m_signalingLost);
    if (m_peer)
        forgetPeer(*m_peer);
    if (m_hooks.channelReset)
        m_hooks.channelReset();
    m_channelOpened = false;
    m_pairAccepted = false;
    if (m_droppedCandidates > 0)
        logLine(kMobileTag, "Dropped " + std::to_string(m_droppedCandidates) + " ICE candidates from the host");
    m_hostCandidates = 0;
    m_droppedCandidates = 0;
    // The coroutine's locals now own both objects, so they live until their closing is done even
    // if the session is destroyed meanwhile.
    ClientPtr client = std::move(m_signalingClient);
    PeerPtr peer = std::move(m_peer);
    // Sent before anything is closed, while the signaling connection can still carry it.
    if (client)
        client->send(SignalingMessage{.type = SignalingType::disconnect, .data = Json::object()});
    if (peer)
        co_await peer->close();
    if (client)
        co_await client->disconnect();
    if (!self)
        co_return;
    // Kept until the closing is over, then dropped, so recentHost() falls back to the stored host.
    m_hostIdentity.reset();
    m_status = ConnectionStatus::disconnected;
    if (m_hooks.ended)
        m_hooks.ended();
    notify();
}

bool MobileSession::admitHostCandidate()
{
    if (m_hostCandidates < maxHostCandidates) {
        ++m_hostCandidates;
        return true;
    }
    // The count before the increment is tested, so only the first drop is logged. With 3 dropped,
    // one line appears here and disconnect() later logs the total of 3.
    if (m_droppedCandidates++ == 0)
        logLine(kMobileTag, "More than " + std::to_string(maxHostCandidates)
                                + " ICE candidates from the host: dropping the rest unread");
    return false;
}

void MobileSession::handleSignaling(const SignalingMessage &message)
{
    // A flood is neither logged line by line nor handed on.
    if (message.type == SignalingType::iceCandidate && !admitHostCandidate())
        return;
    logLine(kMobileTag,
            "Signaling received: " + std::string(name(message.type)) + " " + logQuote(bodyKeyList(message.data)));
    // A body that does not read drops its own message and leaves the session running. The offer is
    // handled in a coroutine with a catch of its own.
    try {
        dispatchSignaling(message);
    } catch (const std::exception &error) {
        logLine(kMobileTag, "Dropped " + logForm(message.type) + ": " + error.what());
    }
}

void MobileSession::dispatchSignaling(const SignalingMessage &message)
{
    switch (message.type) {
    // The phone is the one that sends these two, so they are ignored when they come from the host.
    case SignalingType::pairRequest:
    case SignalingType::sdpAnswer:
        return;
    case SignalingType::pairAccepted:
        handlePairAccepted(message.data);
        return;
    case SignalingType::pairRejected:
        handlePairRejected(message.data);
        return;
    case SignalingType::sdpOffer:
        startDetached(handleSdpOffer(message), kMobileTag);
        return;
    case SignalingType::iceCandidate: {
        // Read before the peer is looked at, so a malformed body is reported as dropped even when
        // there is no peer to take the candidate.
        IceCandidate candidate{
            .candidate = optionalBodyText(message.data, "candidate"),
            .sdpMid = optionalBodyText(message.data, "sdpMid"),
            .sdpMLineIndex = lineIndexOf(optionalBodyInteger(message.data, "sdpMLineIndex")),
        };
        if (m_peer)
            startDetached(m_peer->addIceCandidate(std::move(candidate)), kMobileTag);
        return;
    }
    case SignalingType::disconnect:
        handleHostDisconnect(message.data);
        return;
    }
}

void MobileSession::handlePairAccepted(const Json &body)
{
    // Each acceptance would start a new session and drop the one answering: a host repeating
    // itself would leave the phone without a channel.
    if (m_pairAccepted && m_peer) {
        logLine(kMobileTag, "Ignored a second pairAccepted for this session");
        return;
    }
    // Read first: a body of the wrong kind changes nothing.
    const std::optional<std::string> secret = optionalBodyText(body, "deviceToken");
    logLine(kMobileTag, "Pair accepted → starting WebRTC as answerer");
    // Too long a secret is left out but the pairing goes on; an empty one counts as none.
    if (secret && secret->size() > kMaxDeviceSecretBytes) {
        logLine(kMobileTag, "Ignored a device secret longer than " + std::to_string(kMaxDeviceSecretBytes) + " bytes");
    } else if (secret && !secret->empty() && m_hostIdentity) {
        // Kept in memory as well, so a later attempt in this run can send it without a store, or
        // before the detached save has finished.
        m_deviceSecrets[secretKey(*m_hostIdentity)] = *secret;
        if (m_storage)
            startDetached(m_storage->saveDeviceSecret(*m_hostIdentity, *secret), kMobileTag);
    }
    m_pairAccepted = true;
    if (m_hostIdentity && m_hooks.accepted)
        m_hooks.accepted(*m_hostIdentity);
    startPeerAsAnswerer();
}

void MobileSession::handlePairRejected(const Json &body)
{
    // A reason of any other kind is still a rejection: only its words are lost.
    std::optional<PairRejectReason> reason;
    if (const Json *value = body.is_object() && body.contains("reason") ? &body.at("reason") : nullptr;
        value && value->is_string())
        reason = parseEnum<PairRejectReason>(value->get<std::string>());
    logLine(kMobileTag, reason == PairRejectReason::staleCode ? "Pair REJECTED by host: the code is not current"
                                                              : "Pair REJECTED by host");
    // Without this the watchdog would later fire, report that the phone gave up and disconnect,
    // replacing the rejection on the screen.
    cancelWatchdog();
    m_pairRejection = reason == PairRejectReason::staleCode ? PairRejection::staleCode : PairRejection::declined;
    m_status = ConnectionStatus::rejected;
    notify();
}

void MobileSession::startPeerAsAnswerer()
{
    if (m_hooks.channelReset)
        m_hooks.channelReset();
    m_channelOpened = false;
    // Made before the old peer is touched: if the factory throws, the old one is still in place.
    PeerPtr made(m_makePeer().release());
    PhonePeerSession *raw = made.get();
    if (m_peer) {
        // Its signals are cut before it closes, otherwise the old channel's closing would be
        // reported to the session that is just starting.
        forgetPeer(*m_peer);
        startDetached(m_peer->close(), kMobileTag);
    }
    m_peer = std::move(made);
    connect(raw, &PhonePeerSession::messageShared, this,
            [this](const std::shared_ptr<const DataChannelMessage> &message) {
                if (m_hooks.message)
                    m_hooks.message(message);
            });
    connect(raw, &PhonePeerSession::localCandidate, this, [this](const IceCandidate &candidate) {
        // Candidates travel over signaling; once that client is gone there is no way to send them
        // and they are dropped.
        if (!m_signalingClient)
            return;
        // Absent fields are sent as null instead of being left out: a candidate without sdpMid
        // goes with "sdpMid": null, so the three keys are always there.
        m_signalingClient->send(SignalingMessage{
            .type = SignalingType::iceCandidate,
            .data = Json{{"candidate", candidate.candidate ? Json(*candidate.candidate) : Json(nullptr)},
                         {"sdpMid", candidate.sdpMid ? Json(*candidate.sdpMid) : Json(nullptr)},
                         {"sdpMLineIndex", candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr)}},
        });
    });
    connect(raw, &PhonePeerSession::dataChannelOpened, this, [this, raw] {
        // An opening reported by a peer that has since been replaced must not stop the watchdog of
        // the current one.
        if (m_peer.get() != raw)
            return;
        m_channelOpened = true;
        cancelWatchdog();
        logLine(kMobileTag, "Data channel open");
        notify();
    });
    connect(raw, &PhonePeerSession::dataChannelClosed, this,
            [this, raw] { handleConnectionLost(raw, "data channel closed"); });
    // Packets that stop without a word close nothing: the peer connection's own state tells.
    connect(raw, &PhonePeerSession::connectionLost, this,
            [this, raw](const std::string &reason) { handleConnectionLost(raw, reason); });
}

// The message is taken by value because the coroutine runs on after the caller's reference has
// ended. A failure is only logged: the status stays, and an armed watchdog still ends an attempt
// whose channel never opens.
QCoro::Task<void> MobileSession::handleSdpOffer(SignalingMessage message)
{
    const QPointer<MobileSession> self(this);
    std::string failure;
    try {
        const SessionDescription offer{.sdp = requiredBodyText(message.data, "sdp"),
                                       .type = requiredBodyText(message.data, "type")};
        // Normally pairAccepted has already started the peer; one is made here only when none
        // exists.
        if (!m_peer)
            startPeerAsAnswerer();
        PhonePeerSession *peer = m_peer.get();
        const SessionDescription answer = co_await peer->acceptOffer(offer);
        if (!self)
            co_return;
        // During the wait the peer may have been replaced or closed. Its answer would describe a
        // session that is no longer there, so it is not sent.
        if (m_peer.get() != peer)
            throw std::runtime_error("the peer session was replaced meanwhile");
        if (m_signalingClient)
            m_signalingClient->send(SignalingMessage{.type = SignalingType::sdpAnswer,
                                                     .data = Json{{"sdp", answer.sdp}, {"type", answer.type}}});
        // The host accepted and the offer is answered in time: the channel gets a time of its
        // own, so an approval in the watchdog's last second is not undone by it.
        if (!m_channelOpened && m_connectTimeout)
            armWatchdog(channelOpenWatchdog);
        // This marks the exchange of descriptions as complete, not the channel as usable; that is
        // why the watchdog goes by m_channelOpened and not by this status.
        m_status = ConnectionStatus::connected;
        logLine(kMobileTag, "WebRTC connected (SDP exchange complete)");
        notify();
    } catch (const std::exception &error) {
        failure = error.what();
    }
    // The session may have been destroyed before acceptOffer() threw, so it is tested here too.
    if (!failure.empty() && self)
        logLine(kMobileTag, "Answering the offer failed: " + failure);
}

} // namespace bruneld
