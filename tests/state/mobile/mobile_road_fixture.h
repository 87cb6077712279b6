#pragma once

// The real host and a real phone on 127.0.0.1: the seed host with an in-memory workspace store
// and recording automation, both ends with loopback WebRTC sessions, each on a manual clock.

#include "state/host/rtc_peer_session.h"
#include "state/host_state.h"
#include "state/host_state_fixture.h"
#include "state/mobile/mobile_fixture.h"

#include <gtest/gtest.h>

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
    }

    // The host's background saves finish before it goes.
    void settleHost()
    {
        if (!host)
            return;
        QTest::qWait(50);
        runTask(host->persistState());
        QTest::qWait(50);
    }

    PairingPayload payload() const { return pairingSession(*host).payload; }

    // Scans the host's code, approves the phone and waits until the profiles have arrived.
    void pairAndSync(MobileState &mobile)
    {
        runTask(mobile.connectToHost(payload()));
        ASSERT_EQ(mobile.status(), ConnectionStatus::waitingApproval);
        ASSERT_TRUE(waitUntil([&] { return host->pendingDevice().has_value(); }));
        runTask(host->approvePendingDevice());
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
