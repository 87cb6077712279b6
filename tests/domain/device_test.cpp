/*
 * Checks that a device record can be copied with some fields changed, that its enums are read and
 * printed by name, and that a name given by a peer is cut to a bounded length. The copy test
 * measures its results against one constant record.
 */
#include "domain/device.h"
#include "domain/sync_status.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// The two times differ, 20 and 10, so that a copy mixing up lastSeenAt and pairedAt would fail.
const Device phone{.id = "mob-1",
                   .name = "Pixel",
                   .presence = DevicePresence::connected,
                   .trustLevel = TrustLevel::trusted,
                   .networkLabel = "192.168.1.20",
                   .assignedProfileId = "prof-1",
                   .profileBundleJson = R"({"version":1})",
                   .profileBundleLabel = "Set",
                   .lastSeenAt = fromEpochMs(20),
                   .pairedAt = fromEpochMs(10),
                   .secretHash = "ab12"};

TEST(Device, CopyWithKeepsWhatIsNotGiven)
{
    EXPECT_EQ(phone.copyWith({}), phone);

    // The expected record is changed by hand in one field; comparing whole records then shows that
    // copyWith touched nothing else.
    Device revoked = phone;
    revoked.trustLevel = TrustLevel::revoked;
    EXPECT_EQ(phone.copyWith({.trustLevel = TrustLevel::revoked}), revoked);

    const auto changed = phone.copyWith(
        {.presence = DevicePresence::offline, .networkLabel = "", .lastSeenAt = fromEpochMs(30), .secretHash = "cd34"});
    EXPECT_EQ(changed.id, "mob-1");
    EXPECT_EQ(changed.name, "Pixel");
    EXPECT_EQ(changed.pairedAt, fromEpochMs(10));
    EXPECT_EQ(changed.presence, DevicePresence::offline);
    // The empty label was given, so it replaces the address instead of counting as "keep".
    EXPECT_EQ(changed.networkLabel, "");
    EXPECT_EQ(changed.lastSeenAt, fromEpochMs(30));
    EXPECT_EQ(changed.secretHash, "cd34");
    EXPECT_EQ(changed.assignedProfileId, "prof-1");
}

TEST(Device, EnumNames)
{
    EXPECT_EQ(parseEnum<TrustLevel>("revoked"), TrustLevel::revoked);
    EXPECT_EQ(parseEnum<TrustLevel>("Trusted"), std::nullopt);
    EXPECT_EQ(name(DevicePresence::waitingApproval), "waitingApproval");
    EXPECT_EQ(logForm(SyncStatus::live), "SyncStatus.live");
}

TEST(DeviceTest, PeerGivenNameAndIdAreBounded)
{
    // The bound is 64 characters, not bytes. In the two-byte row, 63 letters and two accented ones
    // make 65 characters in 67 bytes; the cut leaves 64 characters in 65 bytes.
    const struct
    {
        const char *name;
        std::string given;
        std::string kept;
    } rows[] = {
        {"short", "Pixel 8", "Pixel 8"},
        {"64 characters", std::string(64, 'a'), std::string(64, 'a')},
        {"65 characters", std::string(65, 'a'), std::string(64, 'a')},
        {"two-byte characters are not split", std::string(63, 'a') + "\xC3\xA9\xC3\xA9",
         std::string(63, 'a') + "\xC3\xA9"},
        {"a megabyte", std::string(1 << 20, 'x'), std::string(64, 'x')},
    };
    for (const auto &row : rows)
        EXPECT_EQ(boundedDeviceName(row.given), row.kept) << row.name;

    // An empty id is returned as it is.
    EXPECT_EQ(checkedDeviceId(""), "");
}

} // namespace
} // namespace bruneld
