/*
 * Checks how a pairing offer is made from the host's identity, port, addresses, start time and
 * lifetime, and when a token still counts as current. Times are fixed values passed in, so expiry
 * is tested without waiting. The same inputs are used with and without a certificate fingerprint
 * to compare the address lists.
 */
#include "state/host/pairing_offer.h"

#include <gmock/gmock.h>

#include <cctype>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST(PairingOfferTest, AFreshTokenWithTheAddressesTheCodeAndTheExpiry)
{
    const HostIdentity host{.id = "host-1", .name = "Desk"};
    const TimePoint now = fromEpochMs(1'000'000);
    const PairingSession first = makePairingSession(host, 9876, {"192.168.1.5", "10.0.0.2"}, now, 1800s);
    EXPECT_THAT(first.payload.urls, ElementsAre("http://192.168.1.5:9876", "http://10.0.0.2:9876"));
    EXPECT_EQ(first.payload.hostId, "host-1");
    EXPECT_EQ(first.payload.hostName, "Desk");
    EXPECT_EQ(first.expiresAt, now + 1800s);
    // The code is "QU-" and the token's first four characters in upper case, 3 + 4 = 7: a token
    // starting "ab3f" gives "QU-AB3F".
    ASSERT_EQ(first.code.size(), 7u);
    EXPECT_EQ(first.code.substr(0, 3), "QU-");
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(first.code[3 + i], std::toupper(static_cast<unsigned char>(first.payload.token[i])));

    // With no address given, the offer falls back to loopback. The equal host and time also show
    // that the token does not depend on them.
    const PairingSession second = makePairingSession(host, 9876, {}, now, 1800s);
    EXPECT_THAT(second.payload.urls, ElementsAre("http://127.0.0.1:9876"));
    EXPECT_NE(second.payload.token, first.payload.token);

    EXPECT_TRUE(first.payload.fingerprint.empty());

    // With a certificate: pinned, and a TLS address for each address before the plain ones.
    const std::string fp(64, 'b');
    const PairingSession pinned = makePairingSession(host, 9876, {"192.168.1.5", "10.0.0.2"}, now, 1800s, fp);
    EXPECT_THAT(pinned.payload.urls, ElementsAre("wss://192.168.1.5:9876", "wss://10.0.0.2:9876",
                                                 "http://192.168.1.5:9876", "http://10.0.0.2:9876"));
    EXPECT_EQ(pinned.payload.fingerprint, fp);

    // The moment of expiry still counts: at 1800 seconds the token is accepted, at 1801 it is
    // refused.
    EXPECT_TRUE(isCurrentPairingToken(first, first.payload.token, now + 1800s));
    EXPECT_FALSE(isCurrentPairingToken(first, first.payload.token, now + 1801s));
    EXPECT_FALSE(isCurrentPairingToken(first, second.payload.token, now));
    EXPECT_FALSE(isCurrentPairingToken(PairingSession{}, "", now));
}

} // namespace
} // namespace bruneld::test
