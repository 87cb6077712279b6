#pragma once

// The machine's own IPv4 addresses, LAN interfaces first: what the pairing code advertises
// and what the peer session gathers ICE candidates on.

#include <string>
#include <vector>

namespace bruneld {

// One interface as listed by the system, with its IPv4 addresses in listed order.
struct NetworkInterfaceAddresses
{
    std::string name;              // system name, e.g. "eth0", "wlan0"
    std::string humanReadableName; // e.g. "Wi-Fi", "Ethernet 2" on Windows
    bool isLoopback = false;
    std::vector<std::string> ipv4Addresses;
};

// Orders the given listing: interfaces whose name or human-readable name looks like Wi-Fi or
// Ethernet first, the rest after, each keeping listed order. Loopback interfaces and
// loopback or link-local addresses are left out; an empty result is {"127.0.0.1"}.
std::vector<std::string> orderLocalAddresses(const std::vector<NetworkInterfaceAddresses> &interfaces);

// orderLocalAddresses over the system's listing; never fails (falls back to "127.0.0.1").
// Threads: any; it only reads the system's interface table.
std::vector<std::string> getAllLocalIpAddresses();

} // namespace bruneld
