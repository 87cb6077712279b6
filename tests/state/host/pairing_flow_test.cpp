/*
 * Runs the pairing flow against a real signaling link on the loopback address, with a scripted
 * peer session, a hand-driven clock and a store in memory. A scripted phone asks with the flow's
 * current token, the flow holds that request as pending, and the test answers it as the user
 * would. The checks then compare what the registry, the store and the link each hold. They cover
 * when a request's record may be stored, which sockets survive crowding, and what happens when the
 * served phone goes away.
 */
#include "state/host/pairing_flow.h"

#include "state/host/device_registry.h"
#include "state/host/phone_link.h"
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The flow on its own: a real link on 127.0.0.1, the registry, a saver over a memory store.
class PairingFlowTest : public ::testing::Test
{
protected:
    // The callbacks capture this and reach members built later: the saver's deviceIds uses flow,
    // which does not exist yet when saver is constructed. That works as long as nothing calls them
    // before the constructor's body, where the store is set and the link and flow are started.
    PairingFlowTest()
        : devices({Device{.id = "mob-trusted", .name = "Trusted", .trustLevel = TrustLevel::trusted}},
                  [this] { return timers.now(); })
        , link(PhoneLink::Options{.signalingPort = 0,
                                  .listenAddress = "127.0.0.1",
                                  .makePeerSession =
                                      [this] {
                                          auto session = std::make_unique<ScriptedPeerSession>();
                                          // The link owns the session; peer is a borrowed pointer
                                          // to the one made last, and is valid as long as the link
                                          // keeps that session.
                                          peer = session.get();
                                          return session;
                                      }})
        , saver(WorkspaceSaver::Records{
                    .deviceIds =
                        [this] {
                            std::vector<std::string> ids;
                            for (const Device &device : devices.all())
                                if (!flow.isUndecidedRequest(device))
                                    ids.push_back(device.id);
                            return ids;
                        },
                    .profileIds = [] { return std::vector<std::string>{}; },
                    .device = [this](const std::string &id) { return devices.find(id); },
                    .profile = [](const std::string &) -> const Profile * { return nullptr; },
                },
                timers, [] {})
        , flow(PairingSession{}, identity, devices, link, saver, timers,
               PairingFlow::Hooks{.notify = [this] { ++notifications; },
                                  .clientDropped = [this] { ++drops; },
                                  .localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; }})
    {
        saver.setStore(&store);
        // Port 0 lets the system pick a free port, so tests take the number from link.port() once
        // the link has started.
        link.start();
        flow.start();
    }

    // Returns once the flow holds this very id as pending, so an approval or rejection right after
    // it meets the intended request. A failed wait fails the test but leaves just this helper, not
    // the test body.
    void ask(ScriptedPhone &phone, const std::string &deviceId)
    {
        phone.pair(flow.session().payload.token, deviceId, "Phone");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return flow.pendingDevice() && flow.pendingDevice()->id == deviceId; }, 5000));
    }
    // False for an id the registry does not know as well as for a decided device, so a false
    // result alone does not show that a record exists.
    bool undecided(const std::string &id) const
    {
        const Device *device = devices.find(id);
        return device && flow.isUndecidedRequest(*device);
    }

    LogCapture log;
    ManualTimerSource timers;
    HostIdentity identity{.id = "host-001", .name = "Desk"};
    MemoryWorkspaceStore store;
    ScriptedPeerSession *peer = nullptr;
    DeviceRegistry devices;
    PhoneLink link;
    WorkspaceSaver saver;
    // Built after the registry, link and saver it is given, and destroyed before them. Keep it
    // below them.
    PairingFlow flow;
    int notifications = 0;
    int drops = 0;
};

TEST_F(PairingFlowTest, ARequestsRecordStaysOutOfTheStoreUntilTheUserAnswers)
{
    ScriptedPhone first(link.port());
    ask(first, "mob-1");
    EXPECT_TRUE(undecided("mob-1"));
    // Saving while the request is pending is the point: the saver asks deviceIds what to keep, and
    // that list leaves undecided requests out.
    runTask(saver.save());
    EXPECT_FALSE(store.devices.contains("mob-1"));

    // Someone using a trusted phone's id without its secret asks too: the trusted record is
    // not a request, so it stays in the store while the user decides.
    ScriptedPhone impostor(link.port());
    ask(impostor, "mob-trusted");
    // The new request takes the place of the pending one, so the first phone is told it was
    // rejected without the user answering.
    ASSERT_TRUE(first.waitFor(SignalingType::pairRejected));
    EXPECT_FALSE(devices.contains("mob-1")) << "the replaced request is forgotten";
    EXPECT_FALSE(undecided("mob-trusted"));
    // Marks the records as due for saving, so the store's content below comes from a full save and
    // not from a lack of changes.
    saver.markEverything();
    runTask(saver.save());
    EXPECT_THAT(store.devices, UnorderedElementsAre(::testing::Key("mob-trusted")));
    // The rejection ends the request but must not touch the trust of the record that already had
    // this id.
    PairingFlowParts::rejectPendingDevice(flow);
    EXPECT_EQ(devices.find("mob-trusted")->trustLevel, TrustLevel::trusted);

    // Approved, the request is a device like any other and is stored.
    ScriptedPhone second(link.port());
    ask(second, "mob-2");
    // No save is called here: by the time the approval's task ends, the record is in the store and
    // the phone is the link's current client.
    runTask(PairingFlowParts::approvePendingDevice(flow));
    EXPECT_FALSE(undecided("mob-2"));
    EXPECT_EQ(store.devices.at("mob-2").trustLevel, TrustLevel::trusted);
    EXPECT_EQ(link.currentDeviceId(), "mob-2");
}

TEST_F(PairingFlowTest, APhoneAskingWithTheCurrentCodeKeepsItsSocketWhileIdleOnesCrowdIn)
{
    ScriptedPhone asking(link.port());
    ask(asking, "mob-1");
    // A request with a code that is not current counts for nothing: that socket is idle.
    ScriptedPhone stale(link.port());
    stale.pair("an-old-code", "mob-2", "Stranger");
    ASSERT_TRUE(stale.waitFor(SignalingType::pairRejected));
    // More idle sockets than the server keeps from one address: each one past it closes another.
    std::vector<std::unique_ptr<ScriptedPhone>> idle;
    for (int i = 0; i < 24; ++i)
        idle.push_back(std::make_unique<ScriptedPhone>(link.port()));
    // The two oldest idle sockets must be gone before the next check means anything. The asking
    // phone connected before both, so by age alone it would have been closed first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stale.client.isConnected() && !idle[0]->client.isConnected(); }, 5000));
    EXPECT_TRUE(asking.client.isConnected());
    EXPECT_EQ(flow.pendingDevice()->id, "mob-1");
}

TEST_F(PairingFlowTest, EveryDepartureOfTheServedPhoneDropsWhatLivesWithItsSession)
{
    // One way for the served phone to go away. The name labels failures, and leave receives the
    // phone that was just approved.
    struct Row
    {
        const char *name;
        std::function<void(ScriptedPhone &)> leave;
    };
    // The order matters: ids are numbered by row, and the log lines expected at the end are those
    // of the first four rows, mob-1 to mob-4. The last two are the host's own doing and add no
    // such line.
    const Row rows[] = {
        {"disconnect message", [](ScriptedPhone &phone) { phone.send(SignalingType::disconnect); }},
        {"socket closed", [](ScriptedPhone &phone) { runTask(phone.client.disconnect()); }},
        {"channel closed",
         [this](ScriptedPhone &) {
             // The channel is opened first so that there is an open one to close. peer is read
             // when the row runs, which gives the session in use at that time.
             peer->openChannel();
             peer->closeChannelFromPeer();
         }},
        {"link lost",
         [this](ScriptedPhone &) {
             peer->openChannel();
             peer->loseLink();
         }},
        {"revoked", [this](ScriptedPhone &) { runTask(flow.revokeDevice(*link.currentDeviceId())); }},
        {"dropped", [this](ScriptedPhone &) { runTask(flow.dropCurrentClient(DisconnectReason::replaced)); }},
    };
    int number = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new id for each row keeps the record left by an earlier departure from affecting this
        // pairing.
        const std::string id = "mob-" + std::to_string(++number);
        ScriptedPhone phone(link.port());
        ask(phone, id);
        runTask(PairingFlowParts::approvePendingDevice(flow));
        ASSERT_EQ(link.currentDeviceId(), id);
        // Taken after the approval, so drops counted while pairing are not mistaken for this
        // departure's. The check asks for more than before, not exactly one more.
        const int before = drops;
        row.leave(phone);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !link.currentDeviceId(); }, 5000));
        EXPECT_GT(drops, before);
        // The record is still in the registry after each departure, the revoked one included; what
        // changes is its presence.
        EXPECT_EQ(devices.find(id)->presence, DevicePresence::offline);
    }
    std::vector<std::string> left;
    // Picked out after the loop, so a line written twice for one departure would also show up
    // here.
    std::copy_if(log.lines().begin(), log.lines().end(), std::back_inserter(left),
                 [](const std::string &line) { return line.find("Current client left") != std::string::npos; });
    EXPECT_THAT(left, ElementsAre("[Host] Current client left: mob-1", "[Host] Current client left: mob-2",
                                  "[Host] Current client left: mob-3", "[Host] Current client left: mob-4"));
}

} // namespace
} // namespace bruneld::test
