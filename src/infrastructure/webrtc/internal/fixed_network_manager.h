#pragma once

// Reports exactly the IPv4 addresses it is given as the machine's networks. The library's own
// manager probes a public address to find a route and cannot filter interfaces by our rules;
// this one keeps candidates to the addresses we advertise (127.0.0.1 alone in tests).
//
// Threads: everything runs on the WebRTC network thread.

#include <rtc_base/network.h>

#include <string>
#include <vector>

namespace bruneld {

class FixedNetworkManager final : public rtc::NetworkManagerBase
{
public:
    FixedNetworkManager();

    // Replaces the reported addresses; texts that are no IPv4 address are skipped.
    void setAddresses(const std::vector<std::string> &addresses);

    void StartUpdating() override;
    void StopUpdating() override;

private:
    void publish();

    std::vector<std::string> m_addresses;
    int m_startCount = 0;
    bool m_sentFirstUpdate = false;
};

} // namespace bruneld
