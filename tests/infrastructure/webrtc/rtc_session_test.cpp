/*
 * Runs two sessions against each other and checks opening, order, size limits, backlog and
 * closing. Most tests call pair() first, which tells the server where the phone is, and then
 * connectPeers(), which closes both sessions and negotiates a new channel. Offer, answer and
 * candidates then flow through the handlers set up by the fixture, and arriving messages collect
 * in one list per side. Waits keep the event loop turning, since both ends depend on it.
 */
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/signaling_server.h"
#include "infrastructure/signaling/transport_error.h"
#include "infrastructure/webrtc/rtc_session.h"

#include "support/ice_candidate_body.h"
#include "support/log_capture.h"
#include "support/many_keys_json.h"
#include "support/offer_sections.h"
#include "support/run_task.h"
#include "support/worker_pool_block.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bruneld {
namespace {

using test::candidateBody;
using test::candidateOf;

// A missing field becomes an empty string instead of an exception, so a malformed body is left for
// the session to judge.
SessionDescription descriptionOf(const Json &body)
{
    return {body.value("sdp", std::string()), body.value("type", std::string())};
}

// The counterpart of descriptionOf: both must use the same two keys, or a description would arrive
// empty.
Json descriptionBody(const SessionDescription &description)
{
    return {{"sdp", description.sdp}, {"type", description.type}};
}

// Host and phone sessions in one process, negotiating through a real signaling server and
// client on 127.0.0.1, the way the two roles drive them.
class RtcSessionTest : public ::testing::Test
{
protected:
    RtcSessionTest()
    {
        // The port is chosen at the start, and pair() asks for it later.
        server.start();
        // Candidates go to whichever client last asked to pair. Until pair() has run that id is 0,
        // so a test that needs a connection has to pair before it makes an offer.
        QObject::connect(&host, &RtcSession::localCandidate, &host, [this](const IceCandidate &candidate) {
            server.send(phoneClient, {SignalingType::iceCandidate, candidateBody(candidate)});
        });
        QObject::connect(&host, &RtcSession::dataChannelOpened, &host, [this] { ++hostOpens; });
        QObject::connect(&host, &RtcSession::dataChannelClosed, &host, [this] { ++hostChannelCloses; });
        QObject::connect(&phone, &RtcSession::localCandidate, &phone, [this](const IceCandidate &candidate) {
            client.send({SignalingType::iceCandidate, candidateBody(candidate)});
        });
        QObject::connect(&server, &SignalingServer::messageReceived, &server,
                         [this](const SignalingMessage &message, SignalingClientId sender) {
                             switch (message.type) {
                             case SignalingType::pairRequest:
                                 // The sender's id is the one thing taken from this message: it
                                 // becomes the target of the offer and of the host's candidates.
                                 phoneClient = sender;
                                 break;
                             case SignalingType::sdpAnswer:
                                 // A signal handler cannot wait for the task, so it is let go here
                                 // and its errors are gathered in the failures list.
                                 detach(host.setRemoteAnswer(descriptionOf(message.data)));
                                 break;
                             case SignalingType::iceCandidate:
                                 detach(host.addIceCandidate(candidateOf(message.data)));
                                 break;
                             default:
                                 break;
                             }
                         });
        // The phone's half of the exchange. An offer leads through answer() to a reply on the same
        // signaling connection, and the host's candidates go directly to the phone's session.
        QObject::connect(&client, &SignalingClient::messageReceived, &client, [this](const SignalingMessage &message) {
            if (message.type == SignalingType::sdpOffer)
                detach(answer(descriptionOf(message.data)));
            else if (message.type == SignalingType::iceCandidate)
                detach(phone.addIceCandidate(candidateOf(message.data)));
        });
        QObject::connect(&host, &RtcSession::messageReceived, &host,
                         [this](const DataChannelMessage &message) { atHost.push_back(message); });
        QObject::connect(&phone, &RtcSession::messageReceived, &phone,
                         [this](const DataChannelMessage &message) { atPhone.push_back(message); });
    }

    // Errors of detached tasks surface here, as no test body waits for them. The streamed text is
    // evaluated only when the check fails, so front() is not called on an empty list.
    ~RtcSessionTest() override { EXPECT_TRUE(failures.empty()) << failures.front(); }

    // The offer is taken by value because the coroutine can be suspended long after the signal
    // handler, and the message it read from, are gone.
    QCoro::Task<void> answer(SessionDescription offer)
    {
        const SessionDescription reply = co_await phone.acceptOffer(std::move(offer));
        client.send({SignalingType::sdpAnswer, descriptionBody(reply)});
    }

    // QCoro starts a task at once and lets it run on when its Task object is dropped, so ignoring
    // the result does not cancel the work.
    void detach(QCoro::Task<void> task) { guard(std::move(task)); }

    // Owns the task for as long as it runs and turns an exception into an entry in the list. Left
    // inside the dropped task, the error would go unnoticed.
    QCoro::Task<void> guard(QCoro::Task<void> task)
    {
        try {
            co_await std::move(task);
        } catch (const std::exception &error) {
            failures.emplace_back(error.what());
        }
    }

    void pair()
    {
        test::runTask(client.connect("http://127.0.0.1:" + std::to_string(server.port())));
        client.send({SignalingType::pairRequest});
        // Sending returns before the server has handled the request. Without this wait an offer
        // could be addressed to client 0.
        ASSERT_TRUE(QTest::qWaitFor([this] { return phoneClient != 0; }, 5000));
    }

    // What the host does on accepting a phone: drop any earlier connection, then offer.
    void connectPeers()
    {
        test::runTask(host.close());
        test::runTask(phone.close());
        // The finished offer is sent by hand below, while the answer comes back through the
        // handlers during the last wait.
        const SessionDescription offer = test::runTask(host.createOffer());
        EXPECT_EQ(offer.type, "offer");
        server.send(phoneClient, {SignalingType::sdpOffer, descriptionBody(offer)});
        // Both sides are waited for, since one can see the channel open before the other, and a
        // test may send from either at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return host.isOpen() && phone.isOpen(); }, 15000))
            << "channel did not open";
    }

    SignalingServer server{SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1"}};
    SignalingClient client;
    RtcSession host{RtcSession::loopbackOptions()};
    RtcSession phone{RtcSession::loopbackOptions()};
    // 0 stands for no phone yet; pair() waits for it to change.
    SignalingClientId phoneClient = 0;
    std::vector<DataChannelMessage> atHost;
    std::vector<DataChannelMessage> atPhone;
    // Filled by guard() and checked in the destructor, so an error in a background step fails the
    // test it happened in.
    std::vector<std::string> failures;
    int hostOpens = 0;
    int hostChannelCloses = 0;
};

TEST_F(RtcSessionTest, FreshSessionSendsNothingAndIgnoresCandidates)
{
    EXPECT_FALSE(host.isOpen());
    // Sending without a channel is reported by the return value, not by an exception.
    EXPECT_FALSE(host.send({DataMessageType::heartbeat}));
    // A candidate with no connection to belong to is ignored without an error, while an answer
    // nobody asked for is refused with one.
    test::runTask(host.addIceCandidate({"candidate:1 1 udp 1 127.0.0.1 9 typ host", "0", 0}));
    EXPECT_THROW(test::runTask(host.setRemoteAnswer({"v=0", "answer"})), TransportError);
    test::runTask(host.close());
    EXPECT_FALSE(host.send({DataMessageType::heartbeat}));
}

// The phone's answer is bounded as a host's offer is: refused before the library reads it, and
// the connection still takes the real one.
TEST_F(RtcSessionTest, AnAnswerOfTooManySectionsIsRefusedAndTheRealOneStillOpens)
{
    pair();
    // The descriptions are passed between the sessions directly, not through connectPeers(), so
    // the test can hold the good answer back and offer altered ones first. Candidates still travel
    // through signaling, which is why pair() is needed.
    const SessionDescription offer = test::runTask(host.createOffer());
    const SessionDescription reply = test::runTask(phone.acceptOffer(offer));
    // The first count is one past the limit, 9 against 8, to pin the boundary; the second is far
    // beyond it.
    for (const std::size_t sections : {RtcSession::maxMediaSections + 1, std::size_t(1500)}) {
        SCOPED_TRACE(sections);
        try {
            test::runTask(host.setRemoteAnswer({test::offerWithSections(reply.sdp, sections), "answer"}));
            ADD_FAILURE() << "taken";
        } catch (const TransportError &error) {
            EXPECT_EQ(error.what(), "answer with " + std::to_string(sections) + " media sections refused (at most 8)");
        }
    }
    // No close and no new offer in between: the refused answers must have left the host's pending
    // negotiation as it was.
    test::runTask(host.setRemoteAnswer(reply));
    EXPECT_TRUE(QTest::qWaitFor([this] { return host.isOpen() && phone.isOpen(); }, 15000));
}

TEST_F(RtcSessionTest, OpensAndCarriesMessagesInOrderBothWays)
{
    pair();
    connectPeers();
    // connectPeers() closes the host first, but the channel opens once, so the count is exactly 1.
    EXPECT_EQ(hostOpens, 1);

    constexpr int count = 1000;
    // The sends follow each other without the event loop turning. A thousand is enough to show
    // reordering and stays below the 4096 waiting messages at which a session closes.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(phone.send({DataMessageType::executeAction, {{"i", i}}}));
    ASSERT_TRUE(host.send({DataMessageType::heartbeat, {{"at", 5}}}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return atHost.size() == count && atPhone.size() == 1; }, 15000))
        << atHost.size() << " arrived";
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(atHost[i].type, DataMessageType::executeAction);
        // Each message carries its own number, so a lost, doubled or swapped one is found at the
        // first index that differs.
        ASSERT_EQ(atHost[i].data.at("i"), i) << "out of order";
    }
    EXPECT_EQ(atPhone[0].data, (Json{{"at", 5}}));

    test::runTask(host.close());
    EXPECT_FALSE(host.isOpen());
    EXPECT_FALSE(host.send({DataMessageType::heartbeat}));
}

TEST_F(RtcSessionTest, MessagesAboveTheChannelLimitArriveWhole)
{
    pair();
    connectPeers();
    std::string blob(3 * 1024 * 1024, 'x');
    // The filler alone would hide a lost or swapped piece, so a letter is set every 4099 bytes:
    // 'a' at 0, 'r' at 4099. The odd step makes the marks fall at changing offsets within blocks
    // of a power-of-two size.
    for (std::size_t i = 0; i < blob.size(); i += 4099)
        blob[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(host.send({DataMessageType::profileSync, {{"blob", blob}}}));
    // Sent directly behind the large message, so it would arrive first if small messages could
    // overtake one still being sent.
    ASSERT_TRUE(host.send({DataMessageType::timerSync, {{"after", true}}}));
    ASSERT_TRUE(phone.send({DataMessageType::imageTransfer, {{"blob", blob}}}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return atPhone.size() == 2 && !atHost.empty(); }, 20000));
    EXPECT_EQ(atPhone[0].type, DataMessageType::profileSync);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 3 MiB.
    EXPECT_TRUE(atPhone[0].data.at("blob") == blob) << "large message damaged";
    EXPECT_EQ(atPhone[1].type, DataMessageType::timerSync) << "order kept after a large message";
    EXPECT_TRUE(atHost[0].data.at("blob") == blob);
    EXPECT_TRUE(host.isOpen()) << "channel survived the large message";
}

TEST_F(RtcSessionTest, ASenderThatWaitsForTheQueueHoldsLittleAndLosesNothing)
{
    pair();
    connectPeers();
    EXPECT_TRUE(test::runTask(phone.waitForQueuedAtMost(0))) << "an idle channel has nothing queued";
    // With this limit the queue may hold 262144 bytes when a send is allowed, and one chunk of
    // 65536 comes on top. Allowing 100 bytes for the rest of the message, the most ever queued is
    // 327780, although 10 MiB pass through.
    constexpr std::uint64_t limit = 256 * 1024;
    const std::string chunk(64 * 1024, 'c');
    std::uint64_t mostQueued = 0;
    constexpr int count = 160; // 10 MiB
    for (int i = 0; i < count; ++i) {
        // The wait has to come before each send. Sending first would let the queue grow by the
        // whole transfer, as send() itself does not wait.
        ASSERT_TRUE(test::runTask(phone.waitForQueuedAtMost(limit)));
        ASSERT_TRUE(phone.send({DataMessageType::transferChunk, {{"index", i}, {"data", chunk}}}));
        // Read directly after the send, when the queue is at its fullest.
        mostQueued = std::max(mostQueued, phone.queuedBytes());
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return atHost.size() == count; }, 30000)) << atHost.size() << " arrived";
    EXPECT_LE(mostQueued, limit + chunk.size() + 100); // the limit plus the one message sent after it
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(atHost[i].data.at("index"), i);

    test::runTask(phone.close());
    // On a closed session the wait gives false even for a limit of 1 GiB, so a sender looping on
    // it stops instead of waiting for a queue that will never drain.
    EXPECT_FALSE(test::runTask(phone.waitForQueuedAtMost(1 << 30)));
}

TEST_F(RtcSessionTest, LargeAndSmallMessagesMixedKeepTheirOrder)
{
    pair();
    connectPeers();
    // The same messages are also announced as shared pointers. Both signals are recorded, to check
    // that they deliver the same six in the same order.
    std::vector<std::shared_ptr<const DataChannelMessage>> shared;
    QObject::connect(&phone, &RtcSession::messageShared, &phone,
                     [&](const std::shared_ptr<const DataChannelMessage> &message) { shared.push_back(message); });
    // One byte over the threshold, so the blob alone already puts the text on the worker's side of
    // it.
    const std::string large(RtcSession::workerDecodeBytes + 1, 'x');
    for (int i = 0; i < 6; ++i) {
        // Even numbers are large and odd ones small, so every small message follows a large one
        // that takes longer to decode and could be overtaken.
        if (i % 2 == 0)
            ASSERT_TRUE(host.send({DataMessageType::profileSync, {{"i", i}, {"blob", large}}}));
        else
            ASSERT_TRUE(host.send({DataMessageType::heartbeat, {{"i", i}}}));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.size() == 6; }, 20000)) << shared.size() << " arrived";
    ASSERT_EQ(atPhone.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shared[i]->data.at("i"), i) << "out of order";
        EXPECT_EQ(atPhone[i].data.at("i"), i);
    }
    EXPECT_TRUE(shared[0]->data.at("blob") == large);
}

TEST_F(RtcSessionTest, LargeTextsAreDecodedOnAWorkerWhileSmallOnesWaitTheirTurn)
{
    pair();
    connectPeers();
    const std::string large(RtcSession::workerDecodeBytes + 1, 'x');
    {
        // Holds the worker threads for this scope. The large text cannot be decoded until the
        // closing brace lets them go, which makes the waiting order visible instead of a matter of
        // timing.
        test::WorkerPoolBlock workers;
        ASSERT_TRUE(host.send({DataMessageType::heartbeat, {{"i", 0}}}));
        ASSERT_TRUE(host.send({DataMessageType::profileSync, {{"i", 1}, {"blob", large}}}));
        ASSERT_TRUE(host.send({DataMessageType::heartbeat, {{"i", 2}}}));
        // The first small message has nothing large before it, so it must arrive although no
        // worker is free.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !atPhone.empty(); }, 10000));
        // The later texts reach the phone's session unseen until one is delivered, the fault
        // looked for: this pause is the chance they get.
        QTest::qWait(300);
        ASSERT_EQ(atPhone.size(), 1u) << "the large text waits for a worker, the small one after it for the large";
    }
    // With the workers released, the large text is decoded and the small one behind it follows, in
    // the order they were sent.
    ASSERT_TRUE(QTest::qWaitFor([this] { return atPhone.size() == 3; }, 10000));
    EXPECT_EQ(atPhone[1].data.at("i"), 1);
    EXPECT_EQ(atPhone[2].data.at("i"), 2);
}

// A hostile host's message of one object with distinct keys, on each road a text takes: whole,
// in fragments decoded on the GUI thread, in fragments decoded on a worker. Each is refused at
// the key bound with a log line; the same keys in objects within the bound are read.
TEST_F(RtcSessionTest, AMessageOfManyKeysIsRefusedOrReadWithinItsBound)
{
    test::LogCapture log;
    pair();
    connectPeers();
    // One size for each road named above, in the same order: 32 KiB, 128 KiB and 1 MiB.
    const std::size_t sizes[] = {32 * 1024, 128 * 1024, 1024 * 1024};
    for (std::size_t size : sizes) {
        // The refused message goes first and the readable one after it, so the arrival of the
        // second shows that the refusal did not stop the channel. Both are sent as ready-made
        // text, which lets the test decide the exact JSON.
        ASSERT_TRUE(host.sendEncoded(R"({"t":"timerSync","d":)" + test::distinctKeysObject(size) + "}"));
        ASSERT_TRUE(host.sendEncoded(R"({"t":"timerSync","d":{"size":)" + std::to_string(size) + R"(,"x":)"
                                     + test::keysWithinBound(size) + "}}"));
    }
    // Six messages are sent and three must arrive, one per size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return atPhone.size() == std::size(sizes); }, 30000)) << atPhone.size();
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // The size travels inside the message, so it shows which one arrived and not just how
        // many.
        EXPECT_EQ(atPhone[i].data.at("size"), sizes[i]);
        EXPECT_EQ(atPhone[i].data.at("x").at(0).at("k1"), 1);
    }
    const std::string dropped =
        "[Rtc] Dropped a data-channel message: envelope is not JSON: JSON object holds more than 1024 keys";
    // One refusal per size, with the same text whichever road the message took.
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), dropped), 3);
    EXPECT_TRUE(phone.isOpen());
}

TEST_F(RtcSessionTest, ReportsAChannelThePeerClosedButNotItsOwnClose)
{
    int phoneClosed = 0;
    int hostClosed = 0;
    // Connected before connectPeers(), so that the closes it begins with would be counted if they
    // were reported.
    QObject::connect(&phone, &RtcSession::dataChannelClosed, &phone, [&] { ++phoneClosed; });
    QObject::connect(&host, &RtcSession::dataChannelClosed, &host, [&] { ++hostClosed; });
    pair();
    connectPeers(); // closes both sessions first: no report
    EXPECT_EQ(phoneClosed, 0);
    test::runTask(host.close());
    // The wait for the phone's report gives a wrong report on the host's side time to appear
    // before the count is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return phoneClosed == 1; }, 15000));
    EXPECT_EQ(hostClosed, 0);
}

TEST_F(RtcSessionTest, AGuiThreadFarBehindClosesTheSessionInsteadOfQueueingForever)
{
    test::LogCapture log;
    pair();
    connectPeers();
    constexpr int count = 6000;
    // The event loop does not turn during this loop either, so nothing is handled at the host
    // while the 6000 messages go out, more than the 4096 it may keep waiting.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(phone.send({DataMessageType::heartbeat, {{"i", i}}}));
    // The GUI thread handles nothing meanwhile, as if one handler had blocked it.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.isOpen(); }, 15000)) << atHost.size() << " arrived";
    // These messages are tiny, so it is the count that is exceeded, not the 64 MiB.
    EXPECT_TRUE(log.containsPrefix("[Rtc] More than 4096 messages or 67108864 bytes waiting to be handled"));
    // What was already waiting may still be delivered, but never more than the bound.
    EXPECT_LE(atHost.size(), 4096u);
    EXPECT_FALSE(host.send({DataMessageType::heartbeat}));
    // This differs from a close the host asks for, which is not reported: here the session ended
    // by itself, so its owner has to be told.
    EXPECT_EQ(hostChannelCloses, 1) << "the host's owner learns the phone is gone";

    // The session is usable again for the next phone.
    atHost.clear();
    // No second pair() is needed, as the signaling connection and the phone's id outlive the
    // closed channel. The list was emptied first, so a message in it now can only be a new one.
    connectPeers();
    ASSERT_TRUE(phone.send({DataMessageType::heartbeat, {{"again", true}}}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !atHost.empty(); }, 15000));
}

TEST_F(RtcSessionTest, ReconnectsAfterCloseWithTheSameListeners)
{
    pair();
    connectPeers();
    ASSERT_TRUE(phone.send({DataMessageType::requestProfileSync, {{"round", 1}}}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return atHost.size() == 1; }, 10000));

    // The signal connections belong to the session objects, not to one channel. They are made once
    // in the fixture and must still work after the sessions have closed and negotiated again.
    connectPeers(); // closes both and negotiates anew
    EXPECT_EQ(hostOpens, 2);
    EXPECT_EQ(hostChannelCloses, 0) << "a close of our own is not reported";
    ASSERT_TRUE(phone.send({DataMessageType::requestProfileSync, {{"round", 2}}}));
    ASSERT_TRUE(host.send({DataMessageType::heartbeat}));
    // The host's list was not cleared, so the second round is its second entry; the phone receives
    // its first message only now.
    ASSERT_TRUE(QTest::qWaitFor([this] { return atHost.size() == 2 && atPhone.size() == 1; }, 10000));
    EXPECT_EQ(atHost[1].data.at("round"), 2);
}

TEST_F(RtcSessionTest, AChannelThePhoneClosesIsReportedToTheHost)
{
    pair();
    connectPeers();
    // The mirror of the case where the host closes: the report must reach the side that did not
    // ask for it.
    test::runTask(phone.close());
    ASSERT_TRUE(QTest::qWaitFor([this] { return hostChannelCloses == 1; }, 15000));
    EXPECT_FALSE(host.isOpen());
}

TEST_F(RtcSessionTest, CloseDuringNegotiationFailsTheWaitingOperation)
{
    // The task starts here but is not waited for, so the close below meets an offer still in the
    // making. No phone is paired, since none is needed to begin an offer.
    auto pending = host.createOffer();
    test::runTask(host.close());
    // The error is kept in the task and thrown when it is waited for. Without it, a caller waiting
    // for the offer would hang after the close.
    EXPECT_THROW(test::runTask(std::move(pending)), TransportError);
    EXPECT_FALSE(host.isOpen());
}

} // namespace
} // namespace bruneld
