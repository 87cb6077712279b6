/*
 * Checks how a bundle of profiles is read from JSON, written back as text and copied with changes.
 * The fixed `readAt` goes into each read and takes the place of a missing export time, so no
 * result depends on the clock. Absent fields take defaults, while broken text or a value of the
 * wrong type ends in RecordError.
 */
#include "domain/profile_bundle.h"
#include "domain/record_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bruneld {
namespace {

// The 123 milliseconds would be lost if a time were rounded to whole seconds; they reappear in the
// text expected below.
const TimePoint readAt = fromEpochMs(1'765'000'000'123);

TEST(ProfileBundle, EmptyObjectTakesDefaults)
{
    for (const auto &bundle :
         {ProfileBundle::fromJson(Json::object(), readAt), ProfileBundle::fromJsonString("{}", readAt)}) {
        EXPECT_EQ(bundle.version, 1);
        EXPECT_EQ(bundle.exportedAt, readAt);
        EXPECT_EQ(bundle.activeProfileId, std::nullopt);
        EXPECT_TRUE(bundle.profiles.empty());
        // The whole text is compared, so key order counts too, and a missing active id has to be
        // written as null instead of being left out.
        EXPECT_EQ(bundle.toJsonString(),
                  R"({"version":1,"exportedAt":1765000000123,"activeProfileId":null,"profiles":[]})");
    }
}

TEST(ProfileBundle, RoundTripThroughText)
{
    // The version and the export time differ from what a read would fill in (1 and `readAt`), so a
    // field lost on the way cannot hide behind its default. The -5 covers a time before the epoch.
    const ProfileBundle bundle{
        .version = 2,
        .exportedAt = fromEpochMs(1'700'000'000'001),
        .activeProfileId = "p2",
        .profiles = {{.id = "p1", .name = "Ein", .updatedAt = fromEpochMs(5)},
                     {.id = "p2",
                      .name = "日本語",
                      .actions = {{.id = "a", .kind = ActionKind::timer}},
                      .updatedAt = fromEpochMs(-5)}},
    };
    const std::string text = bundle.toJsonString();
    // None of the strings set above holds a space, so one found here would come from the
    // formatting.
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(ProfileBundle::fromJsonString(text, readAt), bundle);

    // Shared profiles, as the phone keeps them, write the same text.
    std::vector<std::shared_ptr<const Profile>> shared;
    for (const Profile &profile : bundle.profiles)
        shared.push_back(std::make_shared<const Profile>(profile));
    EXPECT_EQ(ProfileBundle::toJsonString(bundle.version, bundle.exportedAt, bundle.activeProfileId, shared), text);
}

TEST(ProfileBundle, StrictReadFailures)
{
    // Every fault has to surface as RecordError, whether it lies in the text, the root type, a
    // field or a nested record. 1.0 is refused as a version although its value is whole, and 1e400
    // is too large for a double. The last row is no raw string because \xff must become a real
    // byte, one that UTF-8 does not allow.
    const char *rows[] = {
        "[]",
        "\"x\"",
        "",
        "{",
        R"({"a":1} trailing)",
        R"({"version":1.0})",
        R"({"version":"1"})",
        R"({"exportedAt":true})",
        R"({"exportedAt":1e400})",
        R"({"activeProfileId":3})",
        R"({"profiles":{}})",
        R"({"profiles":["p"]})",
        R"({"profiles":[{"name":"no id"}]})",
        R"({"profiles":[{"id":"p","actions":[{"id":"a","kind":"unknownKind"}]}]})",
        "{\"activeProfileId\":\"\xff\"}",
    };
    for (const char *row : rows)
        EXPECT_THROW(ProfileBundle::fromJsonString(row, readAt), RecordError) << row;
}

TEST(ProfileBundle, CopyWith)
{
    const ProfileBundle bundle{
        .version = 2, .exportedAt = fromEpochMs(1), .activeProfileId = "p", .profiles = {{.id = "p"}}};
    const TimePoint later = fromEpochMs(99);

    // A field left out of the changes keeps its value, so emptying the optional id takes the
    // separate marker `cleared`.
    const auto withoutActive = bundle.copyWith(later, {.activeProfileId = cleared<std::string>});
    EXPECT_EQ(withoutActive.activeProfileId, std::nullopt);
    EXPECT_EQ(withoutActive.exportedAt, later);
    EXPECT_EQ(withoutActive.version, 2);

    const auto kept = bundle.copyWith(later);
    EXPECT_EQ(kept.activeProfileId, "p");
    EXPECT_EQ(kept.profiles, bundle.profiles);

    // An empty vector is a value like any other: it replaces the profiles, whereas leaving the
    // field out keeps them.
    const auto replaced = bundle.copyWith(later, {.activeProfileId = "q", .profiles = std::vector<Profile>{}});
    EXPECT_EQ(replaced.activeProfileId, "q");
    EXPECT_TRUE(replaced.profiles.empty());
}

TEST(ProfileBundle, WritesInvalidUtf8WithoutThrowing)
{
    // Reading refuses this same byte, but writing has to cope with it. Only the absence of an
    // exception is checked, not the text that comes out.
    const ProfileBundle bundle{.activeProfileId = std::string("bad\xff")};
    EXPECT_NO_THROW(bundle.toJsonString());
}

} // namespace
} // namespace bruneld
