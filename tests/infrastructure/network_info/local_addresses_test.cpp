/*
 * Checks in which order a computer's IPv4 addresses are listed, once on made-up interfaces and
 * once on the machine that runs the tests.
 */
#include "infrastructure/network_info/local_addresses.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using Addresses = std::vector<std::string>;

TEST(LocalAddressesTest, OrdersLanInterfacesFirst)
{
    struct Row
    {
        const char *name;
        std::vector<NetworkInterfaceAddresses> interfaces;
        Addresses expected;
    };
    const Row rows[] = {
        {"no interfaces", {}, {"127.0.0.1"}},
        {"loopback only", {{"lo", "lo", true, {"127.0.0.1"}}}, {"127.0.0.1"}},
        {"link-local only", {{"eth0", "eth0", false, {"169.254.3.4"}}}, {"127.0.0.1"}},
        {"virtual adapter listed last",
         {{"{GUID-0}", "VirtualBox Host-Only Network", false, {"192.168.56.1"}},
          {"{GUID-1}", "Ethernet 2", false, {"10.0.0.5"}},
          {"{GUID-2}", "Wi-Fi", false, {"192.168.1.20", "192.168.1.21"}}},
         {"10.0.0.5", "192.168.1.20", "192.168.1.21", "192.168.56.1"}},
        {"names in any case and patterns",
         {{"docker0", "docker0", false, {"172.17.0.1"}},
          {"WLAN0", "WLAN0", false, {"192.168.0.7"}},
          {"en0", "en0", false, {"192.168.0.8"}},
          {"wifi", "wifi", false, {"192.168.0.9"}}},
         {"192.168.0.7", "192.168.0.8", "192.168.0.9", "172.17.0.1"}},
        {"duplicates kept",
         {{"eth0", "eth0", false, {"10.1.1.1"}}, {"eth1", "eth1", false, {"10.1.1.1"}}},
         {"10.1.1.1", "10.1.1.1"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(orderLocalAddresses(row.interfaces), row.expected) << row.name;
}

TEST(LocalAddressesTest, SystemListingGivesIpv4WithoutLoopbackUnlessAlone)
{
    // The result depends on the machine, so only rules that hold with or without a network are
    // checked.
    const Addresses addresses = getAllLocalIpAddresses();
    ASSERT_FALSE(addresses.empty());
    // A single address may be the loopback fallback.
    if (addresses.size() > 1) {
        for (const std::string &address : addresses)
            EXPECT_NE(address, "127.0.0.1");
    }
}

} // namespace
} // namespace bruneld
