// The phone's session over a scripted peer: the answered offer, the watchdogs, the ends of a
// session and what reaches the owner's hooks.

#include "state/mobile/mobile_session.h"

#include "infrastructure/signaling/signaling_client.h"
#include "shared/runtime/timer_source.h"

#include "state/mobile/mobile_fixture.h"
#include "state/mobile/scripted_host.h"
#include "state/mobile/scripted_peer.h"
#include "support/log_capture.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// Runs one MobileSession between two scripted ends: a signaling host that the session reaches over
// a real socket, and a peer that stands in for WebRTC. The hooks only count or record, so a test
// can tell how often the owner was told something. Most tests begin with answered(), which plays
// the host's half of pairing and returns the peer with its channel still closed; the test then
// opens the channel, loses it or lets time run out. Timeouts move only with the manual clock,
// while socket traffic needs the event loop, so tests advance the one and wait for the other.
class MobileSessionTest : public ::testing::Test
{
protected:
    MobileSessionTest()
        : session(
            std::nullopt, timers, [] { return std::make_unique<SignalingClient>(std::chrono::seconds(8)); },
            peers.factory(),
            MobileSession::Hooks{
                .changed = [this] { ++changes; },
                .message =
                    [this](const std::shared_ptr<const DataChannelMessage> &message) {
                        messages.push_back(message->type);
                    },
                .channelReset = [this] { ++resets; },
                .ended = [this] { ++ends; },
            })
    {
    }

    // Paired and the host's offer answered through the scripted peer.
    ScriptedPeer &answered()
    {
        // This returns before the host has accepted anything; the rest of the handshake runs from
        // the messages sent below.
        runTask(session.connectToHost(PairingPayload{.version = 1,
                                                     .hostId = "host-001",
                                                     .hostName = "desk",
                                                     .urls = {host.url()},
                                                     .token = "tok-1",
                                                     .expiresAt = timers.now() + std::chrono::minutes(30)}));
        // The request has to be in before the host answers, and the acceptance goes out before the
        // offer, as in a real pairing.
        EXPECT_TRUE(host.waitFor(SignalingType::pairRequest));
        host.send(SignalingType::pairAccepted, Json{{"deviceToken", "secret-1"}});
        host.send(SignalingType::sdpOffer, Json{{"sdp", "offer-sdp"}, {"type", "offer"}});
        EXPECT_TRUE(host.waitFor(SignalingType::sdpAnswer));
        // The status turns to connected with the answer, while the data channel is still closed.
        // Code that wants to send has to look at isDataChannelOpen() as well.
        EXPECT_TRUE(waitUntil([&] { return session.status() == ConnectionStatus::connected; }));
        return *peers.last();
    }

    LogCapture log;
    ManualTimerSource timers;
    ScriptedHost host;
    ScriptedPeers peers;
    int changes = 0;
    int resets = 0;
    int ends = 0;
    std::vector<DataMessageType> messages;
    // Declared last because it uses the timers and the peer factory, and its hooks write to the
    // counters and messages above; it is destroyed before all of them.
    MobileSession session;
};

TEST_F(MobileSessionTest, TheOfferIsAnsweredThroughThePeerAndTheChannelGetsItsOwnTime)
{
    ScriptedPeer &peer = answered();
    ASSERT_EQ(peers.made.size(), 1u);
    ASSERT_EQ(peer.offers.size(), 1u);
    EXPECT_EQ(peer.offers.front().sdp, "offer-sdp");
    EXPECT_EQ(host.first(SignalingType::sdpAnswer)->data.value("sdp", ""), "answer-sdp");
    EXPECT_EQ(resets, 1); // the new peer's messages start afresh

    // A host repeating itself starts no second peer.
    host.send(SignalingType::pairAccepted, Json::object());
    host.send(SignalingType::iceCandidate, Json{{"candidate", "candidate:1"}});
    // The candidate was sent after the repeated acceptance on the same socket, so once it has
    // arrived the repeat has been handled too and the peer count below means something.
    ASSERT_TRUE(waitUntil([&] { return !peer.candidates.empty(); }));
    EXPECT_EQ(peers.made.size(), 1u);

    // The channel never opens: the channel watchdog ends the session.
    timers.advance(MobileSession::channelOpenWatchdog);
    ASSERT_TRUE(waitUntil([&] { return session.status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(session.lastSessionEnd().has_value());
    // Running out of time is told as gaveUp, apart from lost, which is for a link that broke.
    EXPECT_EQ(session.lastSessionEnd()->reason, SessionEndNotice::Reason::gaveUp);
    EXPECT_EQ(ends, 1);
    // The session lets go of its peer when it ends, so the reference from answered() is not used
    // from here on.
    EXPECT_EQ(session.peer(), nullptr);
    EXPECT_FALSE(session.hostIdentity().has_value());
}

TEST_F(MobileSessionTest, AnOpenChannelStopsTheWatchdogAndCarriesMessagesBothWays)
{
    ScriptedPeer &peer = answered();
    peer.openChannel();
    EXPECT_TRUE(session.isDataChannelOpen());
    // The sum of both times, so either watchdog would have fired had it been left running.
    timers.advance(MobileSession::pairingWatchdog + MobileSession::channelOpenWatchdog);
    QCoreApplication::processEvents();
    EXPECT_EQ(session.status(), ConnectionStatus::connected);
    EXPECT_FALSE(session.lastSessionEnd().has_value());

    // Emitted on this thread and checked without a wait: the message hook has to run within the
    // emit itself.
    Q_EMIT peer.messageShared(std::make_shared<const DataChannelMessage>(
        DataChannelMessage{.type = DataMessageType::timerSync, .data = Json::object()}));
    EXPECT_EQ(messages, std::vector<DataMessageType>{DataMessageType::timerSync});
    EXPECT_TRUE(session.send(DataMessageType::executeAction, Json{{"actionId", "a"}}));
    EXPECT_EQ(peer.count(DataMessageType::executeAction), 1);
}

TEST_F(MobileSessionTest, ACodeWithNothingToTryIsToldAsUnreachable)
{
    // A pinned host whose code lists only plain addresses, and a code with no address at all.
    const std::vector<std::vector<std::string>> urlLists = {{"http://127.0.0.1:9"}, {}};
    // Both lists go through the same session, one after the other, so the second attempt also
    // shows that a failed one leaves it usable.
    for (const std::vector<std::string> &urls : urlLists) {
        runTask(session.connectToHost(PairingPayload{.version = 1,
                                                     .hostId = "host-001",
                                                     .hostName = "desk",
                                                     .urls = urls,
                                                     .token = "tok-1",
                                                     .expiresAt = timers.now() + std::chrono::minutes(30),
                                                     .fingerprint = std::string(64, 'a')}));
        // No wait and no clock advance: the attempt has already ended by the time connectToHost
        // finishes, without leaning on a watchdog.
        EXPECT_EQ(session.status(), ConnectionStatus::disconnected);
        ASSERT_TRUE(session.lastSessionEnd().has_value());
        EXPECT_EQ(session.lastSessionEnd()->reason, SessionEndNotice::Reason::unreachable);
        EXPECT_EQ(session.lastSessionEnd()->hostName, "desk");
    }
    EXPECT_EQ(session.lastSessionEnd()->sequence, 2); // each attempt told once
}

TEST_F(MobileSessionTest, ALostLinkEndsTheSessionOnceAndTellsTheHost)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*lose)(ScriptedPeer &);
    };
    const Case cases[] = {
        {"channel closed", [](ScriptedPeer &peer) { Q_EMIT peer.dataChannelClosed(); }},
        {"connection lost", [](ScriptedPeer &peer) { Q_EMIT peer.connectionLost("ice failed"); }},
    };
    int round = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        ++round;
        // The session may delete the peer once it ends, and a QPointer turns null then, where a
        // reference would dangle. The late signal further down depends on that check.
        const QPointer<ScriptedPeer> peer = &answered();
        peer->openChannel();
        // Emptied after the handshake, so that the disconnect awaited below belongs to this round;
        // in round 2 the one from round 1 would otherwise satisfy the wait at once.
        host.received.clear();
        // The count runs on over all peers, so each round compares with its own starting value.
        const int closesBefore = peers.closes;
        row.lose(*peer);
        // The same loss told twice ends one session.
        row.lose(*peer);
        // The signaling socket is open: the host's word on why may still come.
        QCoreApplication::processEvents();
        // A lost link alone does not end the session yet. It is held open for hostWordWait, so
        // that a reason sent by the host could still replace "lost".
        EXPECT_NE(session.status(), ConnectionStatus::disconnected);
        timers.advance(MobileSession::hostWordWait);
        ASSERT_TRUE(waitUntil([&] { return session.status() == ConnectionStatus::disconnected; }));
        ASSERT_TRUE(session.lastSessionEnd());
        // The session is reused, so its sequence goes 1, 2 with the rounds; a loss counted twice
        // would already give 2 in round 1.
        EXPECT_EQ(session.lastSessionEnd()->sequence, round);
        EXPECT_EQ(session.lastSessionEnd()->reason, SessionEndNotice::Reason::lost);
        EXPECT_EQ(ends, round);
        EXPECT_TRUE(host.waitFor(SignalingType::disconnect));
        EXPECT_EQ(peers.closes, closesBefore + 1);
        // The ended peer's late words say nothing.
        if (peer)
            Q_EMIT peer->connectionLost("late");
        // Anything the late signal had queued would run here and raise the sequence.
        QCoreApplication::processEvents();
        EXPECT_EQ(session.lastSessionEnd()->sequence, round);
    }
}

// Writes wait until the test lets them go, then fail by throwing, as a store that breaks would.
class HeldCredentialStore final : public CredentialStore
{
public:
    // A promise has to be started before it can be finished, and write() waits on its future.
    HeldCredentialStore() { m_gate.start(); }
    // Opens the gate even when a test stops early, so a waiting write is resumed in the normal
    // way; a QPromise destroyed unfinished would cancel its future instead.
    ~HeldCredentialStore() override { release(); }

    int writes = 0;
    void release()
    {
        // Called by the test and again by the destructor; only the first call finishes the
        // promise.
        if (!m_gate.future().isFinished())
            m_gate.finish();
    }

    // Reads answer at once and find nothing, so only a write can hold up the session.
    QCoro::Task<CredentialReadResult> read(std::string) override { co_return CredentialReadResult::missing(); }
    QCoro::Task<CredentialReadResult> write(std::string, std::string) override
    {
        // Counted before the wait, which lets a test see that a write is under way and not yet
        // answered.
        ++writes;
        QFuture<void> gate = m_gate.future();
        // After release() the gate stays open, so a later write would throw without waiting.
        co_await gate;
        throw std::runtime_error("the store broke");
    }
    QCoro::Task<CredentialReadResult> remove(std::string) override { co_return CredentialReadResult::done(); }

private:
    QPromise<void> m_gate;
};

TEST_F(MobileSessionTest, ASessionGoneWhileItsTokenIsStoredIsNotTouchedWhenTheStoreAnswers)
{
    // The kept session is the control: it shows that the failed write does reach the hook, without
    // which a count of 0 for the gone session would prove nothing.
    for (const bool sessionGone : {false, true}) {
        SCOPED_TRACE(sessionGone ? "session gone" : "session kept");
        QTemporaryDir folder;
        auto credentials = std::make_shared<HeldCredentialStore>();
        MobileStorage storage(folder.path() + QStringLiteral("/phone.ini"), folder.path(), credentials);
        runTask(storage.open());
        int notStored = 0;
        auto phone = std::make_unique<MobileSession>(
            std::nullopt, timers, [] { return std::make_unique<SignalingClient>(std::chrono::seconds(8)); },
            peers.factory(), MobileSession::Hooks{.hostConnectionNotStored = [&notStored] { ++notStored; }});
        // Set before connecting, since the token write under test goes through this storage.
        phone->setStorage(&storage);
        // Kept as a task instead of being passed to runTask, which would wait for a write that
        // only this test can release.
        QCoro::Task<void> connecting =
            phone->connectToHost(PairingPayload{.version = 1,
                                                .hostId = "host-001",
                                                .hostName = "desk",
                                                .urls = {host.url()},
                                                .token = "tok-1",
                                                .expiresAt = timers.now() + std::chrono::minutes(30)});
        // From here the connect is suspended inside the store's write.
        ASSERT_TRUE(waitUntil([&] { return credentials->writes == 1; }));
        // Destroys the session while its coroutine is still alive in connecting. When that resumes
        // it must notice this before it uses a member or calls a hook.
        if (sessionGone)
            phone.reset();
        credentials->release();
        // Runs the coroutine to its end, so the hook has had its chance before the count is read.
        runTask(std::move(connecting));
        EXPECT_EQ(notStored, sessionGone ? 0 : 1);
    }
}

} // namespace
} // namespace bruneld::test
