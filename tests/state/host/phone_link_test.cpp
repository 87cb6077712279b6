/*
 * Checks which phone may steer the link's single peer session. Real phones connect over loopback
 * and ask to pair, while the session is scripted and its signals are raised by hand. The link
 * reports requests from anybody, but answers, candidates, disconnects and channel data count just
 * for the client set as current. The fixture records the link's signals, and the tests compare
 * those records with what each phone received.
 */
#include "state/host/phone_link.h"

#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;

class PhoneLinkTest : public ::testing::Test
{
protected:
    // The signals are connected after start, which loses nothing: no phone exists until a test
    // body makes one. The peer pointer is borrowed from the session the link owns.
    PhoneLinkTest()
        : link(PhoneLink::Options{.signalingPort = 0, .listenAddress = "127.0.0.1", .makePeerSession = [this] {
                                      auto session = std::make_unique<ScriptedPeerSession>();
                                      peer = session.get();
                                      return session;
                                  }})
    {
        link.start();
        QObject::connect(&link, &PhoneLink::pairRequested, [this](const Json &body, SignalingClientId client) {
            requests.push_back(body.value("deviceId", std::string()));
            lastClient = client;
        });
        QObject::connect(&link, &PhoneLink::currentClientDisconnected, [this] { ++disconnects; });
        QObject::connect(&link, &PhoneLink::dataReceived,
                         [this](const DataChannelMessage &message) { data.push_back(message.type); });
        QObject::connect(&link, &PhoneLink::dataChannelClosed, [this] { ++channelCloses; });
    }

    // A phone that asked; returns its signaling client id as the link knows it.
    SignalingClientId ask(ScriptedPhone &phone, const std::string &deviceId)
    {
        // Waiting for the count to grow, and not for the id, lets the same phone ask again with
        // the same id. Phones must ask one at a time, since the result is whichever client asked
        // last.
        const std::size_t before = requests.size();
        phone.pair("token", deviceId, "Phone");
        EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() > before; }, 5000));
        return lastClient;
    }

    LogCapture log;
    ScriptedPeerSession *peer = nullptr;
    PhoneLink link;
    std::vector<std::string> requests;
    SignalingClientId lastClient = 0;
    int disconnects = 0;
    int channelCloses = 0;
    std::vector<DataMessageType> data;
};

TEST_F(PhoneLinkTest, OnlyTheCurrentClientSteersTheSession)
{
    ScriptedPhone served(link.port());
    ScriptedPhone other(link.port());
    const SignalingClientId servedId = ask(served, "mob-1");
    const SignalingClientId otherId = ask(other, "mob-2");
    EXPECT_THAT(requests, ElementsAre("mob-1", "mob-2")) << "anyone may ask";
    EXPECT_NE(servedId, otherId);

    // Nothing is current yet: data and candidates go nowhere.
    Q_EMIT peer->messageReceived(DataChannelMessage{.type = DataMessageType::heartbeat});
    // Raised on the session as if it had found a local candidate; with nobody current there is no
    // phone to send it to.
    Q_EMIT peer->localCandidate(IceCandidate{.candidate = "c0", .sdpMid = "0", .sdpMLineIndex = 0});
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(log.contains("[Host] No current client → dropped DataMessageType.heartbeat"));

    link.setCurrentClient(servedId, "mob-1");
    EXPECT_TRUE(link.isCurrentClient(servedId));
    EXPECT_FALSE(link.isCurrentClient(otherId));
    // The other phone sends first, so its messages would tend to arrive before the served phone's
    // and be counted if the link let them through.
    for (ScriptedPhone *phone : {&other, &served}) {
        phone->send(SignalingType::sdpAnswer, {{"sdp", "answer"}, {"type", "answer"}});
        phone->send(SignalingType::iceCandidate, {{"candidate", "c"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}});
        phone->send(SignalingType::disconnect);
    }
    // Waits for what the served phone caused. The answer was sent before both, so it has been
    // handled by then too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnects == 1 && peer->remoteCandidates.size() == 1; }, 5000));
    // The other phone's next request is read after all it sent before.
    ask(other, "mob-2");
    EXPECT_EQ(peer->answers.size(), 1u) << "the other phone's answer is ignored";
    // Looked at again after the other phone's request came in: its own disconnect was read by then
    // and did not add to the count.
    EXPECT_EQ(disconnects, 1);

    // The served phone is still current although it sent a disconnect. The link reports the
    // message and leaves clearing the client to its owner.
    Q_EMIT peer->localCandidate(IceCandidate{.candidate = "c1", .sdpMid = "0", .sdpMLineIndex = 0});
    ASSERT_TRUE(served.waitFor(SignalingType::iceCandidate));
    EXPECT_EQ(other.first(SignalingType::iceCandidate), nullptr);

    // sendData below needs an open channel as well as a current client to return true.
    peer->openChannel();
    Q_EMIT peer->messageReceived(DataChannelMessage{.type = DataMessageType::heartbeat});
    EXPECT_THAT(data, ElementsAre(DataMessageType::heartbeat));
    EXPECT_TRUE(link.sendData(DataMessageType::heartbeat, Json::object()));
    peer->closeChannelFromPeer();
    EXPECT_EQ(channelCloses, 1);

    // Without a current client a closing channel is no departure.
    link.clearCurrentClient();
    // The session reports the same close as before; the missing client is what keeps the count at
    // 1.
    peer->closeChannelFromPeer();
    EXPECT_EQ(channelCloses, 1);
    EXPECT_FALSE(link.sendData(DataMessageType::heartbeat, Json::object()));
}

TEST_F(PhoneLinkTest, AnOfferGoesOnlyToAClientThatIsStillCurrent)
{
    ScriptedPhone phone(link.port());
    const SignalingClientId client = ask(phone, "mob-1");
    link.setCurrentClient(client, "mob-1");
    // Returns when the offer has been made and handed over, so the wait below is just for its
    // arrival at the phone.
    runTask(link.startNegotiation(client));
    ASSERT_TRUE(phone.waitFor(SignalingType::sdpOffer));
    EXPECT_EQ(phone.first(SignalingType::sdpOffer)->data, (Json{{"sdp", "v=0 offer 1"}, {"type", "offer"}}));

    // Cleared before the offer is made, so when it is ready the link finds that this client is no
    // longer current and drops it.
    link.clearCurrentClient();
    runTask(link.startNegotiation(client));
    EXPECT_TRUE(log.contains("[Host] Client changed while the offer was made → offer dropped"));
    // An offer made afterwards reaches the phone after anything sent before it.
    link.setCurrentClient(client, "mob-1");
    runTask(link.startNegotiation(client));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<SignalingType> types = phone.types();
            // At least two, not exactly two, so that the wait also ends if the dropped offer was
            // sent after all; the exact count is checked afterwards.
            return std::count(types.begin(), types.end(), SignalingType::sdpOffer) >= 2;
        },
        5000));
    const std::vector<SignalingType> types = phone.types();
    EXPECT_EQ(std::count(types.begin(), types.end(), SignalingType::sdpOffer), 2) << "the dropped offer never left";
}

} // namespace
} // namespace bruneld::test
