/*
 * Checks the snapshot that the host builds for its screens against the host's own state. The tests
 * use the seed workspace or load records through initPersistence, then call toSnapshot() and
 * compare profiles, devices and pairing data. Times are set relative to the test clock, which
 * moves when a test advances it, so they can be compared exactly. Filtering affects the visible
 * list alone; the host keeps the devices it leaves out.
 */
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Id and name are fixed because the tests that use it need just one profile, with a time they
// choose.
Profile profileUpdated(TimePoint at)
{
    Profile profile;
    profile.id = "p";
    profile.name = "P";
    profile.updatedAt = at;
    return profile;
}

// The time must come through the store and the preview unchanged. Since the clock stands still in
// between, now minus 90 s is the same point when stored and when compared.
TEST_F(HostStateTest, ProfilePreviewsCarryTheTimeOfTheLastChange)
{
    store.storedProfiles = {profileUpdated(timers.now() - 90s)};
    runTask(host->initPersistence(store));
    EXPECT_EQ(host->toSnapshot().profiles.at(0).updatedAt, timers.now() - 90s);
    EXPECT_EQ(HostStateParts::clock(*host).now(), timers.now());
}

// Needs no store: a new host already has its seed profiles, identity and pairing session.
TEST_F(HostStateTest, SnapshotOfTheSeedWorkspace)
{
    const HostDashboardSnapshot snapshot = host->toSnapshot();
    EXPECT_EQ(snapshot.hostName, host->hostIdentity().name);
    EXPECT_EQ(snapshot.pairingCode, "QU-7F3K-9Q");
    EXPECT_EQ(snapshot.qrData, pairingSession(*host).payload.toJson());
    // The sizes must match before the loop, as it uses one index for both lists.
    ASSERT_EQ(snapshot.profiles.size(), host->profiles().size());
    for (std::size_t i = 0; i < snapshot.profiles.size(); ++i)
        EXPECT_EQ(snapshot.profiles[i].updatedAt, host->profiles()[i].updatedAt);
    EXPECT_TRUE(snapshot.profiles[0].isActive);
    EXPECT_EQ(snapshot.profiles[2].actionCount, 6);
    EXPECT_EQ(host->syncRevision().revision, 42);
    EXPECT_EQ(host->hostIdentity().id, "host-001");
}

// Trusted devices never seen are left out; untrusted ones never seen (as an imported workspace
// brings them) are listed, so the user can revoke them.
TEST_F(HostStateTest, VisibleDevicesLeaveOutTrustedOfflineDevicesNeverSeenWithoutALabel)
{
    // Six devices go in and four stay visible. A label made of spaces counts as no label, so
    // "blank label" is left out like "unknown", while "labelled" stays although it was never seen.
    store.storedDevices = {
        Device{.id = "unknown", .trustLevel = TrustLevel::trusted},
        Device{.id = "seen", .trustLevel = TrustLevel::trusted, .lastSeenAt = timers.now()},
        Device{.id = "labelled", .trustLevel = TrustLevel::trusted, .networkLabel = "Wi-Fi"},
        Device{.id = "blank label", .trustLevel = TrustLevel::trusted, .networkLabel = "  "},
        Device{.id = "imported", .trustLevel = TrustLevel::pending, .assignedProfileId = "prof-x"},
        Device{.id = "imported revoked", .trustLevel = TrustLevel::revoked},
    };
    runTask(host->initPersistence(store));
    std::vector<std::string> visible;
    for (const Device &device : host->visibleDevices())
        visible.push_back(device.id);
    // Leaving devices out must not reorder the rest, so the expected ids keep the order of
    // storing.
    EXPECT_THAT(visible, ElementsAre("seen", "labelled", "imported", "imported revoked"));
    EXPECT_EQ(host->devices().size(), 6u);
    EXPECT_EQ(host->toSnapshot().devices.size(), 4u);
}

// hasOwnProfiles depends on whether the stored text can be read as a bundle, not on its being
// there: "{not json" and two spaces both count as no set. The bundle label is passed on in all
// four rows, even where that flag is false.
TEST_F(HostStateTest, DevicePreviewsCarryWhatTheDeviceRowsShow)
{
    // The readable row uses text written by the bundle itself, so it stays valid if the format
    // changes.
    ProfileBundle bundle;
    bundle.profiles = {profileUpdated(timers.now())};
    const struct
    {
        const char *name;
        std::string bundleText;
        bool hasOwnProfiles;
    } rows[] = {
        {"host default", "", false},
        {"readable set", bundle.toJsonString(), true},
        {"unreadable set", "{not json", false},
        {"blank set", "  ", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Assigning a new list drops the row before, so the store holds one mob-1 and the snapshot
        // exactly one preview.
        store.storedDevices = {Device{.id = "mob-1",
                                      .name = "Pixel",
                                      .presence = DevicePresence::connected,
                                      .trustLevel = TrustLevel::trusted,
                                      .networkLabel = "Wi-Fi",
                                      .assignedProfileId = "p",
                                      .profileBundleJson = row.bundleText,
                                      .profileBundleLabel = "work.json",
                                      .lastSeenAt = timers.now() - 5min,
                                      .secretHash = "ab12"}};
        runTask(host->initPersistence(store));
        const HostDashboardSnapshot snapshot = host->toSnapshot();
        ASSERT_EQ(snapshot.devices.size(), 1u);
        // Compares the whole preview at once, so a field that is lost or mixed up on the way from
        // the device fails the row.
        EXPECT_EQ(snapshot.devices[0], (TrustedDevicePreview{.id = "mob-1",
                                                             .name = "Pixel",
                                                             .presence = DevicePresence::connected,
                                                             .trustLevel = TrustLevel::trusted,
                                                             .networkLabel = "Wi-Fi",
                                                             .lastSeenAt = timers.now() - 5min,
                                                             .assignedProfileId = "p",
                                                             .hasOwnProfiles = row.hasOwnProfiles,
                                                             .profileBundleLabel = "work.json"}));
    }
}

// Code and QR data have to change together; if one stayed behind, the screen would offer two
// different pairings.
TEST_F(HostStateTest, SnapshotsAroundARenewalDifferInThePairing)
{
    startHosting();
    // A snapshot is a value, so this one keeps the old code after the host has renewed its
    // session.
    const HostDashboardSnapshot before = host->toSnapshot();
    // 1860 s are 31 minutes, enough on the test clock for the pairing to be renewed without any
    // real waiting.
    timers.advance(1860s);
    HostDashboardSnapshot after = host->toSnapshot();
    EXPECT_NE(after.pairingCode, before.pairingCode);
    EXPECT_NE(after.qrData, before.qrData);
}

} // namespace
} // namespace bruneld::test
