#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

Profile profileUpdated(TimePoint at)
{
    Profile profile;
    profile.id = "p";
    profile.name = "P";
    profile.updatedAt = at;
    return profile;
}

TEST_F(HostStateTest, UpdatedLabelsAtTheEdgesOfEachStep)
{
    const struct
    {
        const char *name;
        std::chrono::milliseconds age;
        const char *label;
    } rows[] = {
        {"59 seconds", 59s, "Updated just now"},
        {"60 seconds", 60s, "Updated 1 min ago"},
        {"59 min 59 s", 59min + 59s, "Updated 59 min ago"},
        {"1 hour", 1h, "Updated 1h ago"},
        {"23 h 59 min", 23h + 59min, "Updated 23h ago"},
        {"24 hours", 24h, "Updated 1 day ago"},
        {"48 hours", 48h, "Updated 2 days ago"},
        {"10 s ahead", -10s, "Updated just now"},
        {"2 min ahead", -2min, "Updated just now"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        store.storedProfiles = {profileUpdated(timers.now() - row.age)};
        runTask(host->initPersistence(store));
        EXPECT_EQ(host->toSnapshot().profiles.at(0).updatedLabel, row.label);
    }
}

TEST_F(HostStateTest, SnapshotOfTheSeedWorkspace)
{
    const HostDashboardSnapshot snapshot = host->toSnapshot();
    EXPECT_EQ(snapshot.hostName, host->hostIdentity().name);
    EXPECT_EQ(snapshot.pairingCode, "QU-7F3K-9Q");
    EXPECT_EQ(snapshot.qrData, host->pairingSession().payload.toJson());
    std::vector<std::string> labels;
    for (const ProfilePreview &preview : snapshot.profiles)
        labels.push_back(preview.updatedLabel);
    EXPECT_THAT(labels, ElementsAre("Updated 4 min ago", "Updated 1 day ago", "Updated 2h ago", "Updated 6h ago",
                                    "Updated 1h ago", "Updated 1 min ago"));
    EXPECT_TRUE(snapshot.profiles[0].isActive);
    EXPECT_EQ(snapshot.profiles[2].actionCount, 6);
    EXPECT_EQ(host->syncRevision().revision, 42);
    EXPECT_EQ(host->hostIdentity().id, "host-001");
}

TEST_F(HostStateTest, VisibleDevicesLeaveOutOfflineDevicesNeverSeenWithoutALabel)
{
    store.storedDevices = {
        Device{.id = "unknown"},
        Device{.id = "seen", .lastSeenAt = timers.now()},
        Device{.id = "labelled", .networkLabel = "Wi-Fi"},
        Device{.id = "blank label", .networkLabel = "  "},
    };
    runTask(host->initPersistence(store));
    std::vector<std::string> visible;
    for (const Device &device : host->visibleDevices())
        visible.push_back(device.id);
    EXPECT_THAT(visible, ElementsAre("seen", "labelled"));
    EXPECT_EQ(host->devices().size(), 4u);
    EXPECT_EQ(host->toSnapshot().devices.size(), 2u);
}

TEST_F(HostStateTest, SnapshotsAroundARenewalDifferInThePairing)
{
    startHosting();
    const HostDashboardSnapshot before = host->toSnapshot();
    timers.advance(1860s);
    HostDashboardSnapshot after = host->toSnapshot();
    EXPECT_NE(after.pairingCode, before.pairingCode);
    EXPECT_NE(after.qrData, before.qrData);
}

} // namespace
} // namespace bruneld::test
