#pragma once

// The real host and a real phone on 127.0.0.1: the seed host with an in-memory workspace store
// and recording automation, both ends with loopback WebRTC sessions, each on a manual clock.

#include "state/host/rtc_peer_session.h"
#include "state/host_state.h"
#include "state/host_state_fixture.h"
#include "state/mobile/mobile_fixture.h"

#include "support/build_speed.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <iostream>

namespace bruneld::test {

class MobileRoadTest : public ::testing::Test
{
protected:
    MobileRoadTest()
    {
        host = startHost();
        storage = folders.openStorage();
        phone = startPhone(phoneTimers, storage.get());
    }

    // Over TLS as the program runs; certificateFile "" serves plain signaling only.
    std::unique_ptr<HostState> startHost(std::uint16_t port = 0, std::string certificateFile = testCertificateFile())
    {
        HostState::Options options;
        options.signalingPort = port;
        options.signalingListenAddress = "127.0.0.1";
        options.certificateFile = std::move(certificateFile);
        options.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        options.makePeerSession = makeLoopbackRtcPeerSession;
        auto made = createSeedHostState(hostTimers, automation, std::move(options));
        runTask(made->initPersistence(hostStore));
        runTask(made->startHosting());
        return made;
    }

    ~MobileRoadTest() override
    {
        // Road failures under load are timing races; both ends' log lines tell which one.
        if (HasFailure())
            for (const std::string &line : log.lines())
                std::cerr << line << '\n';
        settleHost();
        // A connect still under way hears of its client's end from a posted event: delivered
        // here, its coroutine ends instead of staying suspended (and leaked) past the test.
        phone.reset();
        settleEvents();
    }

    // The host's background saves finish before it goes: what the phone sent reaches it first.
    void settleHost()
    {
        if (!host)
            return;
        roundTrip();
        runTask(host->persistState());
        settleEvents();
    }

    // A heartbeat there and back on the ordered channel: whatever the phone sent before has been
    // handled by the host, and whatever the host sent before its echo has been handled by the
    // phone. Without an open channel nothing is in flight, and one pass of the loop is enough.
    void roundTrip()
    {
        if (phone)
            roundTrip(*phone);
        else
            settleEvents();
    }
    void roundTrip(MobileState &mobile)
    {
        const auto echoes = [&] { return log.countPrefix("[Mobile] Data message: heartbeat"); };
        const long before = echoes();
        if (channelOpen(mobile) && MobileStateParts::session(mobile).send(DataMessageType::heartbeat, Json::object()))
            (void)waitUntil([&] { return echoes() > before || !channelOpen(mobile); }, forThisBuild(10000));
        settleEvents();
    }

    // One pass of the event loop, the deletions asked for with deleteLater included (outside a
    // running loop only an explicit send delivers those).
    static void settleEvents()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PairingPayload payload() const { return pairingSession(*host).payload; }

    // Scans the host's code, approves the phone and waits until the profiles have arrived.
    void pairAndSync(MobileState &mobile)
    {
        runTask(mobile.connectToHost(payload()));
        ASSERT_EQ(mobile.status(), ConnectionStatus::waitingApproval);
        ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
        runTask(approvePendingDevice(*host));
        ASSERT_TRUE(waitUntilSynced(mobile));
    }

    bool waitUntilSynced(MobileState &mobile)
    {
        return waitUntil([&] {
            return mobile.status() == ConnectionStatus::connected && channelOpen(mobile) && !mobile.profiles().empty();
        });
    }

    std::string secretKey() const { return "device_secret:host-001:" + host->hostIdentity().name; }

    LogCapture log;
    ManualTimerSource hostTimers;
    ManualTimerSource phoneTimers;
    RecordingHostAutomation automation;
    MemoryWorkspaceStore hostStore;
    std::unique_ptr<HostState> host;
    PhoneFolders folders;
    std::unique_ptr<MobileStorage> storage;
    std::unique_ptr<MobileState> phone;
};

} // namespace bruneld::test
