// The phone's profiles on their own: which one is active, page turns, the host's syncs and what
// reaches the phone's storage.

#include "state/mobile/mobile_profiles.h"

#include "infrastructure/persistence/mobile_storage.h"
#include "shared/runtime/timer_source.h"

#include "state/mobile/mobile_fixture.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// Drives MobileProfiles directly, without a host or a session, and reads back the active profile,
// the list and the sync revision. Profiles are shared immutable values, so several checks compare
// pointers instead of contents: an equal pointer proves that a profile was not copied. The last
// test also attaches a real storage and reads the stored bundle back, which needs a flush first
// because the writes run on a worker.
Profile profile(const std::string &id, std::int64_t page = 0)
{
    return Profile{.id = id, .name = "Profile " + id, .currentPageNumber = page};
}

ProfilePtr shared(const std::string &id)
{
    return std::make_shared<const Profile>(profile(id));
}

TEST(MobileProfilesTest, RestoreTakesTheWantedProfileElseTheFirstAndNoneFromAnEmptyList)
{
    ManualTimerSource timers;
    MobileProfiles profiles(std::nullopt, {}, SyncRevision{}, timers);

    profiles.restore({profile("a"), profile("b")}, std::string("b"));
    EXPECT_EQ(profiles.active()->id, "b");
    // "gone" matches neither profile, so the choice falls back to the first one.
    profiles.restore({profile("a"), profile("b")}, std::string("gone"));
    EXPECT_EQ(profiles.active()->id, "a");
    profiles.restore({}, std::string("a"));
    EXPECT_EQ(profiles.active(), nullptr);
    // With no profiles there is nothing to fall back to and resolveActive throws, so the empty
    // list that restore accepts above has to be settled without it.
    EXPECT_THROW(MobileProfiles::resolveActive("a", {}), std::logic_error);
}

TEST(MobileProfilesTest, PagesStayWithinTheDeckAndOnlyTheActiveProfileIsCopied)
{
    ManualTimerSource timers;
    MobileProfiles profiles(profile("a"), {profile("a"), profile("b")}, SyncRevision{}, timers);
    // The constructor was given two separate copies of "a"; the active profile must still be the
    // list's own entry.
    ASSERT_EQ(profiles.active(), profiles.all().front()); // one shared value
    const ProfilePtr other = profiles.all()[1];

    // With 3 pages the last index is 2, so three turns go 0, 1, 2, 2. The turn that is held at the
    // end still returns true; false is for having no active profile.
    EXPECT_TRUE(profiles.nextPage(3));
    EXPECT_TRUE(profiles.nextPage(3));
    EXPECT_TRUE(profiles.nextPage(3));
    EXPECT_EQ(profiles.active()->currentPageNumber, 2);
    // A page turn replaces the active profile by a changed copy, and the list entry has to be
    // replaced with it or the two would drift apart.
    EXPECT_EQ(profiles.all().front(), profiles.active());
    EXPECT_EQ(profiles.all()[1], other);
    EXPECT_TRUE(profiles.previousPage());
    EXPECT_TRUE(profiles.previousPage());
    EXPECT_TRUE(profiles.previousPage());
    EXPECT_EQ(profiles.active()->currentPageNumber, 0);

    EXPECT_FALSE(profiles.switchTo("unknown"));
    EXPECT_EQ(profiles.active()->id, "a");
    EXPECT_TRUE(profiles.switchTo("b"));
    EXPECT_EQ(profiles.active(), other);

    MobileProfiles empty(std::nullopt, {}, SyncRevision{}, timers);
    EXPECT_FALSE(empty.nextPage(3));
    EXPECT_FALSE(empty.previousPage());
}

TEST(MobileProfilesTest, ASyncKeepsTheActiveIdRaisesTheRevisionOnlyAndIsStored)
{
    ManualTimerSource timers;
    PhoneFolders folders;
    const auto storage = folders.openStorage();
    MobileProfiles profiles(profile("b"), {profile("a"), profile("b")}, SyncRevision{.revision = 7}, timers);
    profiles.setStorage(storage.get());

    // No wanted id: the one active before stays active.
    profiles.applySync(
        ProfileSyncBody{.profiles = std::vector<ProfilePtr>{shared("a"), shared("b"), shared("c")}, .revision = 9});
    EXPECT_EQ(profiles.active()->id, "b");
    EXPECT_EQ(profiles.all().size(), 3u);
    EXPECT_EQ(profiles.revision().revision, 9);
    // Exact equality works because the manual clock has not been advanced since the sync.
    EXPECT_EQ(profiles.revision().updatedAt, timers.now());

    // An older revision never lowers it; a body without profiles keeps them.
    profiles.applySync(ProfileSyncBody{.wantedProfileId = "c", .revision = 3});
    EXPECT_EQ(profiles.revision().revision, 9);
    // "c" is in the list, yet it is not taken: a wanted id has no effect in a body that brings no
    // profiles.
    EXPECT_EQ(profiles.active()->id, "b");

    profiles.applySync(
        ProfileSyncBody{.wantedProfileId = "c", .profiles = std::vector<ProfilePtr>{shared("a"), shared("c")}});
    EXPECT_EQ(profiles.active()->id, "c");
    // The legacy single profile is always the active one.
    profiles.applySync(ProfileSyncBody{
        .wantedProfileId = "x", .profiles = std::vector<ProfilePtr>{shared("z")}, .singleProfile = true});
    // The wanted "x" is not in the body, so the single profile wins over it.
    EXPECT_EQ(profiles.active()->id, "z");

    MobileStorageParts::flush(*storage); // the writes go on a worker
    const std::optional<MobileStorage::StoredProfiles> stored = storage->loadProfileBundle(timers.now());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bundle.activeProfileId, std::optional<std::string>("z"));
    ASSERT_EQ(stored->bundle.profiles.size(), 1u);
    EXPECT_EQ(stored->bundle.profiles.front().id, "z");

    // An empty list is not the same as an absent one: it removes the profiles, leaves none active
    // and leaves no bundle to load from the storage.
    profiles.applySync(ProfileSyncBody{.profiles = std::vector<ProfilePtr>{}});
    EXPECT_EQ(profiles.active(), nullptr);
    MobileStorageParts::flush(*storage);
    EXPECT_FALSE(storage->loadProfileBundle(timers.now()).has_value());
}

} // namespace
} // namespace bruneld::test
