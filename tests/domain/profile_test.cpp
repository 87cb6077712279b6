/*
 * Checks how a single profile is read from a JSON object, written back and copied with changes.
 * Reading needs only the id: other absent fields take defaults, with `now` as the update time, and
 * a value of the wrong type throws RecordError. Grid sizes pass through unchanged even when no
 * grid could have them. Key order is checked as well, which relies on Json listing keys in the
 * order they were added.
 */
#include "domain/profile.h"
#include "domain/record_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace bruneld {
namespace {

const TimePoint now = fromEpochMs(1'765'000'000'123);

// Returns the keys in the object's own iteration order, so comparing the result checks order as
// well as presence.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

TEST(Profile, OnlyIdTakesDefaults)
{
    const auto profile = Profile::fromJson(Json::parse(R"({"id":"p"})"), now);
    EXPECT_EQ(profile.id, "p");
    EXPECT_EQ(profile.name, "");
    EXPECT_FALSE(profile.isPrimary);
    EXPECT_EQ(profile.gridRows, 3);
    EXPECT_EQ(profile.gridColumns, 5);
    EXPECT_EQ(profile.currentPageNumber, 0);
    EXPECT_EQ(profile.targetProcessName, "");
    EXPECT_EQ(profile.targetWindowTitle, "");
    EXPECT_TRUE(profile.focusBeforeAction);
    EXPECT_EQ(profile.updatedAt, now);
    EXPECT_TRUE(profile.actions.empty());

    // Both targets are blank here, so their keys are missing from the list, while updatedAt is
    // written even though its value came from the fallback.
    const std::vector<std::string> expectedKeys = {
        "id",        "name",   "isPrimary", "gridRows", "gridColumns", "currentPageNumber", "focusBeforeAction",
        "updatedAt", "actions"};
    EXPECT_EQ(keysOf(profile.toJson()), expectedKeys);
}

TEST(Profile, TargetsAreWrittenOnlyWhenNotBlank)
{
    // A target of spaces alone counts as blank and is left out, but " app " is written with its
    // outer spaces, so blankness is tested without trimming the stored value.
    const struct
    {
        const char *target;
        bool written;
    } rows[] = {{"", false}, {"   ", false}, {" app ", true}, {"code.exe", true}};
    for (const auto &row : rows) {
        const Profile profile{.id = "p", .targetProcessName = row.target, .targetWindowTitle = row.target};
        const Json json = profile.toJson();
        // ASSERT ends the test on a mismatch, because the checks below look up the key and list
        // positions that exist only when it was written.
        ASSERT_EQ(json.contains("targetProcessName"), row.written) << '"' << row.target << '"';
        ASSERT_EQ(json.contains("targetWindowTitle"), row.written) << '"' << row.target << '"';
        if (row.written) {
            EXPECT_EQ(json["targetProcessName"], row.target);
            // The targets go between currentPageNumber at position 5 and focusBeforeAction, which
            // moves from 6 to 8.
            EXPECT_EQ(keysOf(json)[6], "targetProcessName");
            EXPECT_EQ(keysOf(json)[7], "targetWindowTitle");
        }
    }
}

TEST(Profile, RoundTripKeepsEveryFieldAndActionOrder)
{
    // The action ids run b, a, so sorting them would fail the comparison. gridColumns 0 and the
    // spaces around the title must come back as they are, and updatedAt differs from `now`, so the
    // fallback cannot stand in for it.
    const Profile profile{
        .id = "prof-1",
        .name = "Editing",
        .actions = {{.id = "b", .kind = ActionKind::text},
                    {.id = "a", .kind = ActionKind::shell},
                    {.id = "empty-slot-2", .kind = ActionKind::keystroke, .isEnabled = false}},
        .isPrimary = true,
        .gridRows = 4,
        .gridColumns = 0,
        .currentPageNumber = 2,
        .targetProcessName = "code",
        .targetWindowTitle = " Title ",
        .focusBeforeAction = false,
        .updatedAt = fromEpochMs(1'700'000'000'999),
    };
    EXPECT_EQ(Profile::fromJson(profile.toJson(), now), profile);
    // The first check hands over the Json value directly; this one goes through text, so the
    // number types picked by the parser are covered too.
    EXPECT_EQ(Profile::fromJson(Json::parse(profile.toJson().dump()), now), profile);
}

TEST(Profile, StrictReadFailures)
{
    // A null id fails just like a missing one, and 0 does not pass for false. Whole numbers can
    // fail as well: 8640000000000001 and -9000000000000000 fit in 64 bits but are refused as
    // update times.
    const char *rows[] = {
        R"({})",
        R"({"id":null})",
        R"({"id":1})",
        R"({"id":"p","name":2})",
        R"({"id":"p","isPrimary":"yes"})",
        R"({"id":"p","gridRows":3.5})",
        R"({"id":"p","gridColumns":"5"})",
        R"({"id":"p","currentPageNumber":true})",
        R"({"id":"p","targetProcessName":[]})",
        R"({"id":"p","focusBeforeAction":0})",
        R"({"id":"p","updatedAt":1.5})",
        R"({"id":"p","updatedAt":"2024-01-01"})",
        R"({"id":"p","updatedAt":8640000000000001})",
        R"({"id":"p","updatedAt":-9000000000000000})",
        R"({"id":"p","actions":{}})",
        R"({"id":"p","actions":[1]})",
        R"({"id":"p","actions":[{"id":"a","kind":"nope"}]})",
        R"([])",
    };
    // Each row is well-formed JSON, so the exception comes from fromJson and not from the parser.
    for (const char *row : rows)
        EXPECT_THROW(Profile::fromJson(Json::parse(row), now), RecordError) << row;
}

TEST(Profile, ReadsKnobActionsAsVolume)
{
    // The kind name volumeKnob is accepted and becomes `volume`, so writing the profile again need
    // not give the name that was read. A null updatedAt counts as absent, unlike a null id, and
    // gridRows -1 is kept without being limited.
    const auto profile = Profile::fromJson(
        Json::parse(R"({"id":"p","actions":[{"id":"k","kind":"volumeKnob"}],"gridRows":-1,"updatedAt":null})"), now);
    ASSERT_EQ(profile.actions.size(), 1u);
    EXPECT_EQ(profile.actions[0].kind, ActionKind::volume);
    EXPECT_EQ(profile.gridRows, -1);
    EXPECT_EQ(profile.updatedAt, now);
}

TEST(Profile, CopyWith)
{
    const Profile profile{.id = "p", .name = "A", .targetProcessName = "app"};
    EXPECT_EQ(profile.copyWith({}), profile);
    // nullopt in the changes means keep, so the name stays "A", while the empty string is a real
    // value and replaces "app".
    const auto copy = profile.copyWith({.name = std::nullopt, .gridColumns = 8, .targetProcessName = ""});
    EXPECT_EQ(copy.id, "p");
    EXPECT_EQ(copy.name, "A");
    EXPECT_EQ(copy.gridColumns, 8);
    EXPECT_EQ(copy.targetProcessName, "");
}

} // namespace
} // namespace bruneld
