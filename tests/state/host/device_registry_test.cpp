/*
 * Checks how the device registry turns a device's stored bundle text into a profile set and when
 * it reads that text again. Parsed sets are handed out as shared objects, so comparing pointers
 * shows whether a lookup reused the last result. Failures are remembered too, which the test sees
 * by counting log lines.
 */
#include "state/host/device_registry.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// A set with one profile, whose id shows which text a lookup was read from.
std::string bundleText(const std::string &profileId)
{
    return ProfileBundle{.version = 1, .profiles = {Profile{.id = profileId}}}.toJsonString();
}

TEST(DeviceRegistryTest, AnOwnSetIsReadOnceAfterEachChangeOfItsText)
{
    LogCapture log;
    DeviceRegistry registry({Device{.id = "mob-1", .profileBundleJson = bundleText("a")},
                             Device{.id = "mob-2", .profileBundleJson = "{not json"},
                             Device{.id = "mob-3", .profileBundleJson = "  "}},
                            [] { return TimePoint{}; });
    const auto first = registry.ownSet("mob-1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->profiles.at(0).id, "a");
    EXPECT_EQ(registry.ownSet("mob-1"), first) << "not read again";

    // Only the named field changes; the bundle text stays, and so does the parsed set.
    registry.replace("mob-1", {.presence = DevicePresence::connected});
    EXPECT_EQ(registry.ownSet("mob-1"), first) << "its text did not change";
    registry.replace("mob-1", {.profileBundleJson = bundleText("b")});
    ASSERT_TRUE(registry.ownSet("mob-1"));
    EXPECT_EQ(registry.ownSet("mob-1")->profiles.at(0).id, "b");

    // Unlike replace, upsert puts in a whole record, so the text left out here wipes the earlier
    // one.
    registry.upsert(Device{.id = "mob-1"});
    EXPECT_FALSE(registry.ownSet("mob-1")) << "a blank text is no own set";
    EXPECT_FALSE(registry.ownSet("mob-3"));
    EXPECT_FALSE(registry.ownSet("nobody"));

    EXPECT_FALSE(registry.ownSet("mob-2"));
    EXPECT_FALSE(registry.ownSet("mob-2"));
    int logged = 0;
    for (const std::string &line : log.lines())
        logged += line.starts_with("[Host] Could not parse device bundle for mob-2") ? 1 : 0;
    EXPECT_EQ(logged, 1) << "an unreadable text is logged once, not on every lookup";

    // New text also ends the remembered failure of "mob-2".
    registry.replaceAll({Device{.id = "mob-2", .profileBundleJson = bundleText("c")}});
    ASSERT_TRUE(registry.ownSet("mob-2"));
    EXPECT_EQ(registry.ownSet("mob-2")->profiles.at(0).id, "c");
}

TEST(DeviceRegistryTest, AssignedIdsAreTrimmedAndBlankMeansNone)
{
    DeviceRegistry registry(
        {Device{.id = "a", .assignedProfileId = " p1 "}, Device{.id = "b", .assignedProfileId = " "}},
        [] { return TimePoint{}; });
    EXPECT_EQ(registry.assignedProfileId("a"), "p1");
    EXPECT_EQ(registry.assignedProfileId("b"), std::nullopt);
    EXPECT_EQ(registry.assignedProfileId("c"), std::nullopt);
    registry.remove("a");
    EXPECT_FALSE(registry.contains("a"));
    EXPECT_EQ(registry.all().size(), 1u);
}

} // namespace
} // namespace bruneld::test
