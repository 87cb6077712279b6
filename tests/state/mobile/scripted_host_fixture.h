#pragma once

// A phone on its own storage against a ScriptedHost, with the steps most cases begin with.

#include "state/mobile/mobile_fixture.h"
#include "state/mobile/scripted_host.h"

#include <gtest/gtest.h>

namespace bruneld::test {

class ScriptedHostTest : public ::testing::Test
{
protected:
    ScriptedHostTest()
    {
        storage = folders.openStorage();
        phone = startPhone(timers, storage.get());
        QObject::connect(phone.get(), &MobileState::changed, [this] { ++notifications; });
    }

    PairingPayload payload(std::vector<std::string> urls = {}) const
    {
        return PairingPayload{.version = 1,
                              .hostId = "host-001",
                              .hostName = "desk",
                              .urls = urls.empty() ? std::vector<std::string>{host.url()} : std::move(urls),
                              .token = "tok-1",
                              .expiresAt = timers.now() + std::chrono::minutes(30)};
    }

    // The host's code as it reads with its certificate: reached over TLS only.
    PairingPayload pinnedPayload(std::string hostName = "desk") const
    {
        PairingPayload pinned = payload({host.secureUrl(), host.url()});
        pinned.hostName = std::move(hostName);
        pinned.fingerprint = host.server.certificateFingerprint();
        return pinned;
    }

    // Paired, answered and with the data channel open.
    void connectFully()
    {
        runTask(phone->connectToHost(payload()));
        ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
        host.accept();
        ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone) && host.channelOpen; }));
    }

    // Sends from the host and waits until the phone has handled it.
    void sendAndSettle(DataMessageType type, Json body)
    {
        const std::size_t before = log.lines().size();
        ASSERT_TRUE(host.sendData(type, std::move(body)));
        // A message of megabytes crosses loopback UDP in a burst that the socket buffer may drop
        // part of; the transport's retransmission backs off 1, 2 then 4 s.
        ASSERT_TRUE(waitUntil(
            [&] {
                for (std::size_t i = before; i < log.lines().size(); ++i)
                    if (log.lines()[i] == "[Mobile] Data message: " + std::string(name(type)))
                        return true;
                return false;
            },
            60000));
    }

    static Json profileJson(const std::string &id, int actions = 1)
    {
        Json list = Json::array();
        for (int i = 0; i < actions; ++i)
            list.push_back(Json{{"id", id + "-act-" + std::to_string(i)},
                                {"label", "Action " + std::to_string(i)},
                                {"kind", "keystroke"},
                                {"payload", {{"label", i == 0 ? " Tea " : ""}}}});
        return Json{{"id", id}, {"name", "Profile " + id}, {"actions", list}, {"updatedAt", 1'700'000'000'000}};
    }

    LogCapture log;
    ManualTimerSource timers;
    ScriptedHost host;
    PhoneFolders folders;
    std::unique_ptr<MobileStorage> storage;
    std::unique_ptr<MobileState> phone;
    int notifications = 0;
};

} // namespace bruneld::test
