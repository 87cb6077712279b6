// The host state over the real WebRTC session, against a phone made of our own signaling client
// and peer session, everything on 127.0.0.1 without STUN.

#include "state/host/rtc_peer_session.h"

#include "state/host_state_fixture.h"
#include "support/ice_candidate_body.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;

// A phone as the controller drives it: answers the offer, trades candidates over signaling and
// keeps what arrives on the channel.
class RtcPhone
{
public:
    // Each connection has a member as its context object, so it ends with that member. The
    // handlers are in place before the test sends its pairing request, so no reply to it can be
    // missed.
    RtcPhone(std::uint16_t port, const std::string &fingerprint) : signaling(port, fingerprint)
    {
        QObject::connect(&signaling.client, &SignalingClient::messageReceived, &signaling.client,
                         [this](const SignalingMessage &message) { handleSignaling(message); });
        // Each local candidate is sent as soon as the session reports it, without waiting for the
        // rest. The count later shows that this direction was used.
        QObject::connect(&session, &RtcSession::localCandidate, &session, [this](const IceCandidate &candidate) {
            ++candidatesSent;
            signaling.send(SignalingType::iceCandidate, candidateBody(candidate));
        });
        QObject::connect(&session, &RtcSession::messageReceived, &session,
                         [this](const DataChannelMessage &message) { data.push_back(message); });
    }

    bool waitForData(DataMessageType type, std::size_t count = 1)
    {
        // Counts everything received since this phone was created, because data is never cleared.
        // To wait for a further message of the same type, pass a higher count. The event loop runs
        // during the wait, and with it both peers.
        return QTest::qWaitFor([&] { return countOf(type) >= count; }, 15000);
    }
    std::size_t countOf(DataMessageType type) const
    {
        return static_cast<std::size_t>(std::count_if(
            data.begin(), data.end(), [&](const DataChannelMessage &message) { return message.type == type; }));
    }

    ScriptedPhone signaling;
    RtcSession session{RtcSession::loopbackOptions()};
    std::vector<DataChannelMessage> data;
    // Errors of the detached coroutines end up here, where a test can see them.
    std::vector<std::string> failures;
    int candidatesSent = 0;
    int candidatesReceived = 0;

private:
    void handleSignaling(const SignalingMessage &message)
    {
        // Message types other than these two are ignored here; the test reads them from the
        // signaling client's own record.
        if (message.type == SignalingType::sdpOffer) {
            // The returned task is dropped. A QCoro coroutine starts at once and runs on without
            // its task object, so the answer is still sent later.
            guard(answer(SessionDescription{.sdp = message.data.value("sdp", std::string()),
                                            .type = message.data.value("type", std::string())}));
        } else if (message.type == SignalingType::iceCandidate) {
            ++candidatesReceived;
            guard(session.addIceCandidate(candidateOf(message.data)));
        }
    }
    // The offer is taken by value because the coroutine outlives the handler that started it; a
    // reference to the handler's temporary would dangle after the first suspension.
    QCoro::Task<void> answer(SessionDescription offer)
    {
        const SessionDescription reply = co_await session.acceptOffer(std::move(offer));
        signaling.send(SignalingType::sdpAnswer, {{"sdp", reply.sdp}, {"type", reply.type}});
    }
    // Nobody awaits this task, so an exception that left it would go unnoticed. Taking the inner
    // task by value keeps it alive in this coroutine's frame while it is awaited.
    QCoro::Task<void> guard(QCoro::Task<void> task)
    {
        try {
            co_await std::move(task);
        } catch (const std::exception &error) {
            failures.emplace_back(error.what());
        }
    }
};

// Runs a host on the loopback address with real peer sessions, while timers, automation and
// storage are test doubles. The host is declared last and so destroyed first, before the timers,
// automation and store it was given.
class HostRtcSessionTest : public ::testing::Test
{
protected:
    HostRtcSessionTest()
    {
        HostState::Options options;
        // Port 0 lets the system pick a free port, so parallel runs do not collide. connectPhone
        // asks the host which one it got.
        options.signalingPort = 0;
        options.signalingListenAddress = "127.0.0.1";
        options.certificateFile = testCertificateFile();
        options.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        options.makePeerSession = makeLoopbackRtcPeerSession;
        host = createSeedHostState(timers, automation, std::move(options));
        // The store is attached before hosting starts, as the test later waits for an approval to
        // be stored.
        runTask(host->initPersistence(store));
        runTask(host->startHosting());
    }

    std::unique_ptr<RtcPhone> connectPhone()
    {
        // Port and fingerprint are read from the host at each call, so a phone that connects later
        // uses the values valid then.
        return std::make_unique<RtcPhone>(signalingPort(*host), pairingSession(*host).payload.fingerprint);
    }

    // Waits for the channel on both sides, the profiles pushed on open, and an echoed heartbeat.
    void expectServed(RtcPhone &phone)
    {
        // Expects a phone that has not yet sent a heartbeat, because the counts below cover its
        // whole life.
        ASSERT_TRUE(phone.signaling.waitFor(SignalingType::sdpOffer));
        ASSERT_TRUE(QTest::qWaitFor([&] { return isDataChannelOpen(*host) && phone.session.isOpen(); }, 15000))
            << "channel did not open";
        // Both counts above zero show that candidates travelled over signaling in both directions.
        EXPECT_GT(phone.candidatesSent, 0);
        EXPECT_GT(phone.candidatesReceived, 0);
        ASSERT_TRUE(phone.waitForData(DataMessageType::profileSync));
        // The first message of all on this channel, not just the first of its type: anything sent
        // before the profiles would fail the next check.
        const DataChannelMessage &sync = phone.data.front();
        EXPECT_EQ(sync.type, DataMessageType::profileSync) << "the profiles come first";
        EXPECT_EQ(sync.data.at("reason"), "connected");
        EXPECT_EQ(sync.data.at("revision"), 42);
        EXPECT_EQ(sync.data.at("profiles").size(), host->profiles().size());

        // The echo proves that the channel carries messages both ways, and the exact count that
        // one heartbeat gets one reply.
        ASSERT_TRUE(phone.session.send(DataChannelMessage{.type = DataMessageType::heartbeat}));
        ASSERT_TRUE(phone.waitForData(DataMessageType::heartbeat));
        EXPECT_EQ(phone.countOf(DataMessageType::heartbeat), 1u);
        // The text after the check is evaluated only if it fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(phone.failures.empty()) << phone.failures.front();
    }

    LogCapture log;
    ManualTimerSource timers;
    RecordingHostAutomation automation;
    MemoryWorkspaceStore store;
    std::unique_ptr<HostState> host;
};

TEST_F(HostRtcSessionTest, ApprovedPhoneIsServedOverTheChannelAndReconnectsWithItsSecret)
{
    auto phone = connectPhone();
    phone->signaling.pair(pairingSession(*host).payload.token, "mob-1", "Pixel");
    // The request first has to show up at the host as pending. Only then does the silence checked
    // next mean that the host is waiting for the user.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pendingDevice(*host).has_value(); }, 5000));
    EXPECT_TRUE(phone->signaling.received.empty()) << "nothing before the user decides";

    runTask(approvePendingDevice(*host));
    ASSERT_TRUE(phone->signaling.waitFor(SignalingType::pairAccepted));
    // The host hands out this secret on approval, and the second connection below relies on it.
    const std::string secret = phone->signaling.first(SignalingType::pairAccepted)->data.value("deviceToken", "");
    ASSERT_FALSE(secret.empty());
    expectServed(*phone);
    const std::vector<SignalingType> types = phone->signaling.types();
    ASSERT_GE(types.size(), 2u);
    // Only the first two messages are compared, since the number and timing of the candidates
    // after them vary.
    EXPECT_THAT(std::vector(types.begin(), types.begin() + 2),
                ElementsAre(SignalingType::pairAccepted, SignalingType::sdpOffer));
    EXPECT_EQ(currentDeviceId(*host), "mob-1");
    // One pairing, one push: a second would come before the echo of a heartbeat sent once the
    // approval is stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->unsavedChanges().empty(); }, 5000));
    ASSERT_TRUE(phone->session.send(DataChannelMessage{.type = DataMessageType::heartbeat}));
    // Two, because expectServed has already received one echo on this phone.
    ASSERT_TRUE(phone->waitForData(DataMessageType::heartbeat, 2));
    EXPECT_EQ(phone->countOf(DataMessageType::profileSync), 1u);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) { return line.starts_with("[Host] Pushed "); }),
              1);

    // The phone leaves; the host's one session serves the same phone again with a new connection.
    phone->signaling.send(SignalingType::disconnect);
    // Waits until the host has dropped both the device and the channel, so that the next
    // connection does not meet the remains of this one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !currentDeviceId(*host) && !isDataChannelOpen(*host); }, 5000));
    phone.reset();

    auto again = connectPhone();
    // The token is wrong on purpose: only the secret from the first pairing can get this phone
    // accepted.
    again->signaling.pair("stale-token", "mob-1", "Pixel", secret);
    ASSERT_TRUE(again->signaling.waitFor(SignalingType::pairAccepted));
    EXPECT_FALSE(pendingDevice(*host)) << "a trusted phone with its secret needs no approval";
    // A new RtcPhone starts with empty counters, so the same exact counts hold again.
    expectServed(*again);
    EXPECT_EQ(currentDeviceId(*host), "mob-1");
    EXPECT_TRUE(log.contains("[Host] Device already trusted → auto-accept"));
}

} // namespace
} // namespace bruneld::test
