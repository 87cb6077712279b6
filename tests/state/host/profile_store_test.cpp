/*
 * Drives a profile store through host edits, per-device assignments and folder reloads, and checks
 * the resulting list, revision and device record. The fixture owns one device registry holding a
 * single trusted phone, and each store is built over it, so assignments made through the store are
 * read back from the registry. Stores start at revision 42, which makes the expected number count
 * the host changes so far. Host edits raise it, while moving a device to another profile does not.
 */
#include "state/host/profile_store.h"

#include "state/host/device_registry.h"
#include "state/host/profile_folder_sync.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using ::testing::ElementsAre;

// A fixed time serves as the clock of both registry and store, so no result depends on when the
// tests run.
const TimePoint kNow = fromEpochMs(1'760'000'000'000);

Profile profile(std::string id, bool primary = false)
{
    Profile p;
    p.id = std::move(id);
    p.name = "Profile " + p.id;
    p.isPrimary = primary;
    return p;
}

// Flattens the list to its ids in order and marks a primary with a star, so one matcher checks
// order, membership and the primary together: a primary "a" followed by "c" gives "a*", "c".
std::vector<std::string> ids(const std::vector<Profile> &profiles)
{
    std::vector<std::string> result;
    for (const Profile &p : profiles)
        result.push_back(p.id + (p.isPrimary ? "*" : ""));
    return result;
}

class ProfileStoreTest : public ::testing::Test
{
protected:
    ProfileStoreTest() : devices({Device{.id = "phone", .trustLevel = TrustLevel::trusted}}, [] { return kNow; }) {}

    ProfileStore make(std::vector<Profile> profiles)
    {
        return ProfileStore(std::move(profiles), SyncRevision{.revision = 42}, devices, [] { return kNow; });
    }

    // Looks the device up anew on each call, so a check after a store call sees the record as that
    // call left it. The dereference relies on the phone being registered in the constructor.
    const Device &phone() const { return *devices.find("phone"); }

    DeviceRegistry devices;
};

TEST_F(ProfileStoreTest, HostEditsRaiseTheRevisionAndKeepOnePrimary)
{
    ProfileStore store = make({profile("a"), profile("b", true), profile("c")});
    EXPECT_EQ(store.activeProfile()->id, "b");

    EXPECT_FALSE(store.update(profile("zzz")));
    EXPECT_EQ(store.revision().revision, 42) << "an unknown id changes nothing";
    // The replacement is not flagged primary and "b" keeps that role, so the removal below has a
    // primary to hand on.
    EXPECT_TRUE(store.update(profile("a")));
    EXPECT_EQ(store.revision().revision, 43);

    store.remove("b");
    EXPECT_THAT(ids(store.profiles()), ElementsAre("a*", "c")) << "the first of the rest becomes primary";
    store.setActive("nothing");
    EXPECT_FALSE(store.activeProfile()) << "an unknown id leaves no profile primary";
    store.remove("nothing");
    // From 43, removing "b" gives 44, the unknown setActive 45 and this removal 46.
    EXPECT_EQ(store.revision().revision, 46) << "removing an unknown id still counts";
    store.remove("a");
    store.remove("c");
    EXPECT_TRUE(store.profiles().empty());
    EXPECT_EQ(store.bundleForDevice(std::nullopt).activeProfileId, std::nullopt);

    EXPECT_FALSE(store.merge(ProfileBundle{.version = 1}));
    // Neither incoming profile is flagged primary; the bundle's active id alone makes "y" the
    // primary.
    EXPECT_TRUE(
        store.merge(ProfileBundle{.version = 1, .activeProfileId = "y", .profiles = {profile("x"), profile("y")}}));
    EXPECT_THAT(ids(store.profiles()), ElementsAre("x", "y*"));
}

TEST_F(ProfileStoreTest, RelativeStepsWrapAroundForTheHostAndForADevice)
{
    ProfileStore store = make({profile("a", true), profile("b"), profile("c")});
    // From "a" at index 0, one step back wraps to index 2, "c". With no device given, the step
    // starts at the host's active profile.
    EXPECT_EQ(store.relativeProfileId(-1, std::nullopt), "c");
    EXPECT_EQ(store.relativeProfileId(+1, std::nullopt), "b");
    ASSERT_TRUE(store.setDeviceAssignedProfile("phone", "c"));
    EXPECT_EQ(phone().assignedProfileId, "c");
    // The phone stands on "c", the last of three, so a step forward wraps to "a", whereas the host
    // would go to "b".
    EXPECT_EQ(store.relativeProfileId(+1, std::string("phone")), "a");
    EXPECT_EQ(store.revision().revision, 42) << "a device's place is no host change";
    EXPECT_FALSE(store.setDeviceAssignedProfile("nobody", "a"));
}

TEST_F(ProfileStoreTest, ADevicesOwnSetDecidesWhatItSeesAndWhereItStands)
{
    ProfileStore store = make({profile("a", true), profile("b")});
    // An active id naming no profile of the set takes its first.
    ASSERT_TRUE(store.assignProfileBundleToDevice(
        "phone", ProfileBundle{.version = 1, .activeProfileId = "zzz", .profiles = {profile("p1"), profile("p2")}},
        "Travel"));
    EXPECT_EQ(phone().assignedProfileId, "p1");
    EXPECT_EQ(phone().profileBundleLabel, "Travel");
    EXPECT_THAT(ids(store.bundleForDevice(std::string("phone")).profiles), ElementsAre("p1", "p2"));
    EXPECT_EQ(store.lookup(std::string("phone")).actionById("anything"), nullptr);

    Profile edited = profile("p2");
    edited.name = "Edited";
    ASSERT_TRUE(store.updateDeviceBundleProfile("phone", edited));
    EXPECT_EQ(store.bundleForDevice(std::string("phone")).profiles[1].name, "Edited");
    EXPECT_EQ(store.profiles().size(), 2u) << "the host's list is untouched";

    ASSERT_TRUE(store.setDeviceAssignedProfile("phone", "p2"));
    EXPECT_EQ(store.bundleForDevice(std::string("phone")).activeProfileId, "p2");

    // An empty set: the device sees nothing and stands nowhere.
    ASSERT_TRUE(store.assignProfileBundleToDevice("phone", ProfileBundle{.version = 1}, "Empty"));
    EXPECT_EQ(phone().assignedProfileId, "");
    EXPECT_TRUE(store.bundleForDevice(std::string("phone")).profiles.empty());
    // The host does have a profile "a", but the phone is judged by its own empty set, so the
    // assignment is refused.
    EXPECT_FALSE(store.setDeviceAssignedProfile("phone", "a"));

    // Moving the host from "a" to "b" first shows that clearing takes the current active profile
    // and not simply the first in the list.
    store.setActive("b");
    ASSERT_TRUE(store.clearProfileBundleOverride("phone"));
    EXPECT_EQ(phone().assignedProfileId, "b") << "back on the host's active profile";
    EXPECT_EQ(phone().profileBundleJson, "");
}

TEST_F(ProfileStoreTest, AFolderReloadReplacesAppendsAndDrops)
{
    ProfileStore store = make({profile("a", true), profile("folder-old"), profile("folder-kept")});
    Profile kept = profile("folder-kept");
    kept.name = "Kept, changed";
    store.applyFolderReload(ProfileFolderReload{.loaded = {kept, profile("folder-new")}, .removedIds = {"folder-old"}});
    // "folder-kept" is replaced in its place, "folder-new" goes to the end, and "a", named by
    // neither list, stays primary.
    EXPECT_THAT(ids(store.profiles()), ElementsAre("a*", "folder-kept", "folder-new"));
    EXPECT_EQ(store.profiles()[1].name, "Kept, changed");
    // One reload counts as one change, though it replaced, added and removed a profile.
    EXPECT_EQ(store.revision().revision, 43);
}

} // namespace
} // namespace bruneld
