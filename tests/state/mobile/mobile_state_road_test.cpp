// The phone against the real host on 127.0.0.1, from the scan to the end of the session.

#include "state/mobile/mobile_road_fixture.h"

#include "infrastructure/signaling/signaling_server.h"

#include <QTemporaryDir>

namespace bruneld::test {
namespace {

TEST_F(MobileRoadTest, PairsAfterApprovalAndReceivesTheSeedProfiles)
{
    std::vector<ConnectionStatus> seen;
    QObject::connect(phone.get(), &MobileState::changed, [&] {
        if (seen.empty() || seen.back() != phone->status())
            seen.push_back(phone->status());
    });
    pairAndSync(*phone);

    EXPECT_EQ(seen, (std::vector{ConnectionStatus::connecting, ConnectionStatus::waitingApproval,
                                 ConnectionStatus::connected}));
    EXPECT_EQ(sessionHost(*phone), host->hostIdentity());
    ASSERT_EQ(phone->profiles().size(), 6u);
    EXPECT_EQ(phone->activeProfile()->id, host->profiles().front().id);
    const MobileDashboardSnapshot snapshot = phone->toSnapshot();
    EXPECT_EQ(snapshot.status, "connected");
    EXPECT_EQ(snapshot.gridRows, 3);
    EXPECT_EQ(snapshot.gridColumns, 5);
    EXPECT_TRUE(snapshot.profiles.front().isActive);
    EXPECT_GE(syncRevision(*phone).revision, 42);

    // The host's secret is kept under that host, never the pairing token's key.
    const auto secret = folders.credentials->held.find(secretKey());
    ASSERT_NE(secret, folders.credentials->held.end());
    EXPECT_FALSE(secret->second.empty());
    EXPECT_EQ(folders.credentials->held.at("device_token"), payload().token);
    // Reached over TLS and kept with its pin for reconnects.
    EXPECT_TRUE(payload().urls.front().starts_with("wss://"));
    EXPECT_EQ(storage->lastSignalingUrl(), payload().urls.front());
    EXPECT_EQ(storage->lastHostFingerprint(), payload().fingerprint);
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.find(secret->second), std::string::npos) << line;
}

TEST_F(MobileRoadTest, ActionsProfileSwitchesAndResultsTravelBothWays)
{
    pairAndSync(*phone);
    const std::string firstAction = phone->activeProfile()->actions.front().id;
    phone->executeAction(firstAction, Json{{"trigger", "tap"}});
    ASSERT_TRUE(waitUntil([&] { return lastExecution(*phone).has_value(); }));
    EXPECT_TRUE(lastExecution(*phone)->success);
    ASSERT_FALSE(automation.lines().empty());
    EXPECT_EQ(automation.lines().back(), "launchApp(notepad.exe)");

    const std::string second = phone->profiles().at(1)->id;
    phone->switchProfile(second);
    EXPECT_EQ(phone->activeProfile()->id, second);
    const std::string phoneId = deviceId(*phone);
    ASSERT_TRUE(waitUntil([&] {
        for (const Device &device : host->devices())
            if (device.id == phoneId)
                return device.assignedProfileId == second;
        return false;
    }));
}

TEST_F(MobileRoadTest, AFinishingHostTimerRaisesOneCompletionAndTheFullSyncNone)
{
    Profile withTimer = host->profiles().front();
    ActionDefinition timer = withTimer.actions.front();
    timer.id = "act-timer";
    timer.label = "Tea";
    timer.kind = ActionKind::timer;
    timer.payload = Json{{"duration", 2}};
    withTimer.actions.push_back(timer);
    runTask(host->updateProfile(withTimer));
    pairAndSync(*phone);
    ASSERT_TRUE(waitUntil([&] { return phone->activeProfile()->actions.size() == withTimer.actions.size(); }));

    phone->executeAction("act-timer");
    ASSERT_TRUE(waitUntil([&] { return !timerRuntimes(*phone).empty(); }));
    hostTimers.advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitUntil([&] { return timerCompletionCount(*phone) == 1; }));
    EXPECT_EQ(phone->lastTimerCompletion()->sequence, 1);
    EXPECT_EQ(phone->lastTimerCompletion()->label, "Tea");

    // A resync brings the finished timer in a full sync: no second alert.
    phone->requestResync();
    roundTrip(); // the host answers the request with the profiles and then the timers
    EXPECT_EQ(timerCompletionCount(*phone), 1);
}

TEST_F(MobileRoadTest, AKickedPhoneEndsDisconnectedAndKeepsItsProfiles)
{
    pairAndSync(*phone);
    // Accepting a second phone makes the host send the first one disconnect.
    PhoneFolders otherFolders;
    auto otherStorage = otherFolders.openStorage();
    auto other = startPhone(phoneTimers, otherStorage.get());
    pairAndSync(*other);

    // The kick sends disconnect and closes the peer session; the phone tells which it was, even
    // when the channel's end arrives first.
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(phone->lastSessionEnd().has_value());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::replaced);
    EXPECT_EQ(phone->lastSessionEnd()->hostName, host->hostIdentity().name);
    EXPECT_TRUE(log.contains("[Mobile] Host ended the session: replaced"));
    EXPECT_EQ(phone->profiles().size(), 6u);
    EXPECT_EQ(phone->activeProfile()->id, host->profiles().front().id);
    EXPECT_FALSE(sessionHost(*phone).has_value());
    EXPECT_TRUE(timerRuntimes(*phone).empty());
    EXPECT_EQ(other->status(), ConnectionStatus::connected);
    runTask(other->disconnect());
}

TEST_F(MobileRoadTest, ARevokedPhoneEndsDisconnected)
{
    pairAndSync(*phone);
    runTask(host->revokeDevice(deviceId(*phone)));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(phone->lastSessionEnd().has_value());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::revoked);
    EXPECT_FALSE(log.containsPrefix("[Mobile] Host connection lost: "));
    EXPECT_EQ(phone->profiles().size(), 6u);
}

TEST_F(MobileRoadTest, AClosingHostSaysSoBeforeItGoes)
{
    pairAndSync(*phone);
    settleHost();
    // What the program does on its way out: no event loop runs between the word and the end.
    host->tellPhoneHostClosing();
    host.reset();
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(phone->lastSessionEnd().has_value());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::hostClosing);
}

TEST_F(MobileRoadTest, TheHostGoingAwayLeavesThePhoneDisconnected)
{
    pairAndSync(*phone);
    settleHost();
    host.reset(); // the signaling server and the peer session close with it, without a word
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    EXPECT_TRUE(log.containsPrefix("[Mobile] Host connection lost: "));
    ASSERT_TRUE(phone->lastSessionEnd().has_value());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::lost);
    EXPECT_EQ(phone->profiles().size(), 6u);
}

TEST_F(MobileRoadTest, ARestartedPhoneWithItsSecretReconnectsWithoutApproval)
{
    pairAndSync(*phone);
    const std::string phoneId = deviceId(*phone);
    runTask(phone->disconnect());
    phone.reset();
    storage.reset();

    storage = folders.openStorage();
    auto restarted = startPhone(phoneTimers, storage.get());
    EXPECT_EQ(deviceId(*restarted), phoneId);
    EXPECT_EQ(restarted->recentHost(), host->hostIdentity()); // the pair view's reconnect offer
    runTask(restarted->reconnectToLastHost());
    EXPECT_TRUE(waitUntilSynced(*restarted));
    EXPECT_TRUE(log.contains("[Host] Device already trusted → auto-accept"));
    EXPECT_FALSE(pendingDevice(*host).has_value());
}

TEST_F(MobileRoadTest, APhoneWithoutTheSecretGoesToApprovalAgain)
{
    pairAndSync(*phone);
    runTask(phone->disconnect());
    phone.reset();
    storage.reset();
    folders.credentials->held.erase(secretKey());

    storage = folders.openStorage();
    auto restarted = startPhone(phoneTimers, storage.get());
    runTask(restarted->reconnectToLastHost());
    EXPECT_EQ(restarted->status(), ConnectionStatus::waitingApproval);
    EXPECT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
}

TEST_F(MobileRoadTest, AReconnectToAHostThatMovedSaysItCouldNotReachIt)
{
    pairAndSync(*phone);
    const std::string hostName = host->hostIdentity().name;
    runTask(phone->disconnect());
    settleHost();
    host.reset(); // restarted elsewhere: the stored address answers no more
    runTask(phone->reconnectToLastHost());
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    ASSERT_TRUE(phone->lastSessionEnd().has_value());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::unreachable);
    EXPECT_EQ(phone->lastSessionEnd()->hostName, hostName);
}

TEST_F(MobileRoadTest, ALockedKeyringIsToldAndReconnectWorksOnceItIsUnlocked)
{
    pairAndSync(*phone);
    runTask(phone->disconnect());
    phone.reset();
    storage.reset();

    folders.credentials->unavailable = true; // locked, or no secret service at all
    storage = folders.openStorage();
    auto restarted = startPhone(phoneTimers, storage.get());
    EXPECT_TRUE(restarted->pairingKeyUnreadable());
    runTask(restarted->reconnectToLastHost());
    EXPECT_EQ(restarted->status(), ConnectionStatus::disconnected);
    ASSERT_TRUE(restarted->lastSessionEnd().has_value());
    EXPECT_EQ(restarted->lastSessionEnd()->reason, SessionEndNotice::Reason::credentialStoreLocked);
    EXPECT_TRUE(log.containsPrefix("[Mobile] Reconnect impossible: no pairing token"));

    folders.credentials->unavailable = false; // the user unlocked it
    runTask(restarted->reconnectToLastHost());
    EXPECT_FALSE(restarted->pairingKeyUnreadable());
    EXPECT_TRUE(waitUntilSynced(*restarted));
    runTask(restarted->disconnect());
}

TEST_F(MobileRoadTest, ATapWithoutASessionIsCountedAndSendsNothing)
{
    EXPECT_EQ(phone->unsentActionCount(), 0);
    phone->executeAction("act-any");
    EXPECT_EQ(phone->unsentActionCount(), 1);
    pairAndSync(*phone);
    phone->executeAction(host->profiles().front().actions.front().id);
    EXPECT_EQ(phone->unsentActionCount(), 1);
    runTask(phone->disconnect());
    phone->executeAction("act-any");
    EXPECT_EQ(phone->unsentActionCount(), 2);
}

TEST_F(MobileRoadTest, AHostWithAnotherCertificateIsRefusedAndNeverReachedInPlain)
{
    pairAndSync(*phone);
    runTask(phone->disconnect());
    const std::uint16_t port = signalingPort(*host);
    settleHost();
    host.reset();
    // Its database is kept; only the certificate file is another one.
    for (const auto &[id, device] : hostStore.devices)
        hostStore.storedDevices.push_back(device);
    const long requestsBefore = log.countPrefix("[Host] Pair request from ");

    // The same address now answers with another certificate (a new host, or someone in between).
    QTemporaryDir otherFolder;
    host = startHost(port, otherFolder.filePath(QStringLiteral("other.pem")).toStdString());
    ASSERT_EQ(signalingPort(*host), port);
    ASSERT_NE(payload().fingerprint, storage->lastHostFingerprint());
    runTask(phone->reconnectToLastHost());
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    ASSERT_TRUE(phone->lastSessionEnd());
    EXPECT_EQ(phone->lastSessionEnd()->reason, SessionEndNotice::Reason::certificateChanged);
    EXPECT_EQ(log.countPrefix("[Host] Pair request from "), requestsBefore);

    // A scanned code whose pin does not match: its plain addresses are not tried instead.
    PairingPayload forged = payload();
    forged.fingerprint = std::string(64, 'e');
    runTask(phone->connectToHost(forged));
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    EXPECT_FALSE(log.containsPrefix("[Mobile] connectToHost: Attempting http://"));
    EXPECT_EQ(log.countPrefix("[Host] Pair request from "), requestsBefore);

    // Scanning the host's own code pins the new certificate; the secret still counts.
    runTask(phone->connectToHost(payload()));
    EXPECT_TRUE(waitUntilSynced(*phone));
    EXPECT_TRUE(log.contains("[Host] Device already trusted → auto-accept"));
    EXPECT_EQ(storage->lastHostFingerprint(), payload().fingerprint);
}

} // namespace
} // namespace bruneld::test
