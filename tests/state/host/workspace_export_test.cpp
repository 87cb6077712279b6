/*
 * Checks the path of a workspace through a JSON document: the export builds it from profiles and
 * devices, reading turns it into a profile bundle and an optional device list, and a merge puts
 * the bundle into the host's profiles. Reading gets the host's current devices as an argument and
 * returns its result as a new value, so a document that is refused with RecordError has changed
 * nothing. The tests also hold the rules for a foreign document: it cannot raise a device's trust,
 * imitate another device's id or exceed the bounds on profiles and actions.
 */
#include "state/host/workspace_export.h"

#include "domain/profile_bounds.h"
#include "domain/record_error.h"
#include "state/seeds/seed_workspace.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

const TimePoint kExportedAt = fromEpochMs(1'760'000'000'000);

// Fills the times and the secret hash with values that are not defaults, so that a field lost in
// an import or leaked into an export shows up.
Device device(std::string id, TrustLevel trust, DevicePresence presence = DevicePresence::offline)
{
    return Device{.id = id,
                  .name = "Phone " + id,
                  .presence = presence,
                  .trustLevel = trust,
                  .networkLabel = "wifi",
                  .lastSeenAt = kExportedAt,
                  .pairedAt = fromEpochMs(5),
                  .secretHash = "abc123"};
}

TEST(WorkspaceExport, DocumentShapeAndNoSecrets)
{
    const auto profiles = seedProfiles(kExportedAt);
    const std::vector<Device> devices{device("d1", TrustLevel::trusted)};
    const Json doc = buildWorkspaceExport(profiles, devices, kExportedAt);
    std::vector<std::string> keys;
    for (const auto &item : doc.items())
        keys.push_back(item.key());
    // The keys are compared in order, so this also fixes the layout of the exported document.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"workspaceVersion", "exportedAt", "activeProfileId", "profiles", "devices"}));
    EXPECT_EQ(doc["activeProfileId"], "prof-001");
    EXPECT_EQ(doc["profiles"].size(), 6u);
    const std::string text = doc.dump(2);
    // Searches the whole text instead of one key, so the hash would be found wherever it ended up.
    EXPECT_EQ(text.find("abc123"), std::string::npos);
    EXPECT_FALSE(doc["devices"][0].contains("lastSeenAt"));
    EXPECT_FALSE(doc["devices"][0].contains("profileBundle"));
}

TEST(WorkspaceExport, RoundTripIntoTheSameHostIsStable)
{
    const auto profiles = seedProfiles(kExportedAt);
    const std::vector<Device> devices{device("d1", TrustLevel::trusted, DevicePresence::connected),
                                      device("d2", TrustLevel::revoked)};
    const Json doc = buildWorkspaceExport(profiles, devices, kExportedAt);
    // Goes through text and back, so the comparison covers what a saved file would hold and not
    // just the values in memory.
    const WorkspaceImport imported = readWorkspaceImport(Json::parse(doc.dump(2)), devices, kExportedAt);
    const auto merged = mergeProfilesFromBundle(profiles, imported.bundle);
    ASSERT_TRUE(merged);
    // Merging a host's own export must change no field of its profiles, the primary flag included.
    EXPECT_EQ(*merged, profiles);
    ASSERT_TRUE(imported.devices);
    // The document holds neither the secret nor the time last seen, so these can only come from
    // the current devices passed to the reader.
    EXPECT_EQ(*imported.devices, devices); // presence, times and secrets kept
    EXPECT_EQ(buildWorkspaceExport(*merged, *imported.devices, kExportedAt).dump(2), doc.dump(2));
}

TEST(WorkspaceExport, ImportNeverRaisesTrust)
{
    // Trust of a known device stays as the host has it, in both directions: the document's
    // "pending" does not lower the first, and its "trusted" does not lift the other two.
    const std::vector<Device> current{device("known-trusted", TrustLevel::trusted, DevicePresence::connected),
                                      device("known-pending", TrustLevel::pending),
                                      device("known-revoked", TrustLevel::revoked)};
    // Of these nine elements six name a device. The blank id, the number and the string are
    // skipped without failing the import.
    const Json doc = Json::parse(R"({"devices": [
        {"id": "new-trusted", "trustLevel": "trusted", "presence": "connected"},
        {"id": "new-default"},
        {"id": "new-revoked", "trustLevel": "revoked"},
        {"id": "known-trusted", "trustLevel": "pending", "presence": "offline"},
        {"id": "known-pending", "trustLevel": "trusted"},
        {"id": "known-revoked", "trustLevel": "trusted"},
        {"id": "  "}, 7, "x"
    ]})");
    const auto imported = readWorkspaceImport(doc, current, kExportedAt);
    ASSERT_TRUE(imported.devices);
    const struct
    {
        const char *id;
        TrustLevel trust;
        DevicePresence presence;
    } rows[] = {
        {"known-trusted", TrustLevel::trusted, DevicePresence::connected},
        {"known-pending", TrustLevel::pending, DevicePresence::offline},
        {"known-revoked", TrustLevel::revoked, DevicePresence::offline},
        {"new-trusted", TrustLevel::pending, DevicePresence::offline},
        {"new-default", TrustLevel::pending, DevicePresence::offline},
        {"new-revoked", TrustLevel::revoked, DevicePresence::offline},
    };
    ASSERT_EQ(imported.devices->size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Device &d = (*imported.devices)[i];
        EXPECT_EQ(d.id, rows[i].id);
        EXPECT_EQ(d.trustLevel, rows[i].trust) << d.id;
        EXPECT_EQ(d.presence, rows[i].presence) << d.id;
    }
    EXPECT_EQ((*imported.devices)[4].name, "new-default"); // named by its id
    // Index 3 is "new-trusted". It has no secret, so the host has nothing to recognise it by yet.
    EXPECT_EQ((*imported.devices)[3].secretHash, "");
    EXPECT_EQ((*imported.devices)[0].secretHash, "abc123");
}

TEST(WorkspaceExport, ImportedNamesAreCleanedAndIdsThatCouldPoseAsOthersAreLeftOut)
{
    Json doc = Json::parse(R"({"devices": []})");
    const auto add = [&](Json element) { doc["devices"].push_back(std::move(element)); };
    add({{"id", "huge-name"}, {"name", std::string(100'000, 'n')}});
    // U+202E reverses the direction in which the following text is shown. It is removed along with
    // the line break and the control character, which leaves "Pixelok".
    add({{"id", "controls"}, {"name", "Pi\u202Exel\n\u0007ok"}});
    // A zero-width space and a Hangul filler both look like nothing. The name counts as blank and
    // becomes "Unknown device", whereas an absent name is replaced by the id.
    add({{"id", "blank"}, {"name", "\u200B\u3164"}});
    // A long name is cut, but a long id drops the whole element: a shortened id would be a
    // different id.
    add({{"id", std::string(5000, 'i')}, {"name", "Long id"}});
    // On screen this id looks the same as the known "legit-1", and so does the next one with its
    // filler character. Cleaning the id instead of dropping the element would turn it into the id
    // of a trusted device.
    add({{"id", "legit\u200B-1"}, {"name", "Poser"}});
    add({{"id", "legit\u3164-1"}, {"name", "Poser"}});
    add({{"id", "line\nbreak"}, {"name", "Poser"}});
    const auto imported = readWorkspaceImport(doc, {device("legit-1", TrustLevel::trusted)}, kExportedAt);
    ASSERT_TRUE(imported.devices);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const Device &d : *imported.devices)
        kept.emplace_back(d.id, d.name);
    // The known device stays in the list although the document does not mention it: an import adds
    // devices and removes none.
    EXPECT_EQ(kept, (std::vector<std::pair<std::string, std::string>>{
                        {"legit-1", "Phone legit-1"},
                        {"huge-name", std::string(kMaxDeviceNameCharacters, 'n')},
                        {"controls", "Pixelok"},
                        {"blank", "Unknown device"},
                    }));
}

TEST(WorkspaceExport, NullInADeviceElementCountsAsAbsent)
{
    // In the second element each field but the id is null and must end up with the value it has
    // when the key is missing.
    const Json doc = Json::parse(R"({"devices": [
        {"id": null, "name": "No id"},
        {"id": "d-null", "name": null, "networkLabel": null, "assignedProfileId": null,
         "profileBundleLabel": null, "trustLevel": null, "presence": null}
    ]})");
    const auto imported = readWorkspaceImport(doc, {}, kExportedAt);
    ASSERT_TRUE(imported.devices);
    ASSERT_EQ(imported.devices->size(), 1u) << "an element without an id is skipped";
    const Device &read = imported.devices->front();
    EXPECT_EQ(read.id, "d-null");
    EXPECT_EQ(read.name, "d-null") << "named by its id";
    EXPECT_EQ(read.networkLabel, "");
    EXPECT_EQ(read.assignedProfileId, "");
    EXPECT_EQ(read.profileBundleLabel, "");
    EXPECT_EQ(read.trustLevel, TrustLevel::pending) << "default trusted, which an import never grants";
    EXPECT_EQ(read.presence, DevicePresence::offline);
}

TEST(WorkspaceExport, MalformedDocumentsFailBeforeAnythingIsApplied)
{
    // Each text is valid JSON with a wrong type or an unknown value in it. In the one with two
    // devices the first is fine, yet the whole read fails, so there is no partial result. A
    // profile without an id is an error, unlike a device without one, which is skipped.
    const char *documents[] = {
        R"({"workspaceVersion": "2"})",
        R"({"version": 1.5})",
        R"({"exportedAt": "today"})",
        R"({"activeProfileId": 3})",
        R"({"profiles": {}})",
        R"({"profiles": [{"name": "no id"}]})",
        R"({"devices": {}})",
        R"({"devices": [{"id": "a"}, {"id": "b", "trustLevel": "owner"}]})",
        R"({"devices": [{"id": "b", "presence": "asleep"}]})",
        R"([1, 2])",
    };
    for (const char *text : documents)
        EXPECT_THROW(readWorkspaceImport(Json::parse(text), {}, kExportedAt), RecordError) << text;
}

TEST(WorkspaceExport, VersionDefaultsAndEmptyDocuments)
{
    // "version" is read as another name for "workspaceVersion". With neither key present the
    // version is 1.
    EXPECT_EQ(readWorkspaceImport(Json::parse(R"({"version": 3})"), {}, kExportedAt).bundle.version, 3);
    const auto empty = readWorkspaceImport(Json::object(), {}, kExportedAt);
    EXPECT_EQ(empty.bundle.version, 1);
    // A document without devices gives no value instead of an empty list, so a caller can tell
    // that there is nothing to apply.
    EXPECT_FALSE(empty.devices);
    // A bundle without profiles likewise yields no merged list.
    EXPECT_FALSE(mergeProfilesFromBundle(seedProfiles(kExportedAt), empty.bundle));
    // The key alone decides, even when its value is null. Profiles by themselves do not make a
    // workspace document.
    EXPECT_TRUE(isWorkspaceDocument(Json::parse(R"({"devices": null})")));
    EXPECT_FALSE(isWorkspaceDocument(Json::parse(R"({"profiles": []})")));
}

TEST(WorkspaceExport, BundleActiveIdDecidesPrimary)
{
    const auto profiles = seedProfiles(kExportedAt);
    // The active id matches no profile in the host or the bundle. After the merge none of the
    // seven, six seeded and one new, is primary; the host's earlier choice is not kept as a
    // fallback.
    ProfileBundle bundle{.activeProfileId = "nowhere", .profiles = {Profile{.id = "new"}}};
    const auto merged = mergeProfilesFromBundle(profiles, bundle);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->size(), 7u);
    EXPECT_TRUE(std::none_of(merged->begin(), merged->end(), [](const Profile &p) { return p.isPrimary; }));
}

TEST(WorkspaceExport, MergeReplacesInPlaceAndTheLaterOfTwoSameIdsWins)
{
    // "a" takes the file's content but keeps its first place, "b" is not in the file and stays,
    // and "c" is new and goes to the end. "c" is listed twice but appears once, with the content
    // of its later entry.
    const std::vector<Profile> host = {Profile{.id = "a", .name = "host a"}, Profile{.id = "b", .name = "host b"}};
    const ProfileBundle bundle{.profiles = {Profile{.id = "c", .name = "first c"}, Profile{.id = "a", .name = "file a"},
                                            Profile{.id = "c", .name = "second c"}}};
    const auto merged = mergeProfilesFromBundle(host, bundle);
    ASSERT_TRUE(merged);
    std::vector<std::string> shown;
    for (const Profile &profile : *merged)
        shown.push_back(profile.id + ":" + profile.name);
    EXPECT_EQ(shown, (std::vector<std::string>{"a:file a", "b:host b", "c:second c"}));
}

TEST(WorkspaceExport, AnImportHasBoundsOnProfilesAndTheirActions)
{
    struct Case
    {
        const char *name;
        std::size_t profiles;
        std::size_t actionsOfTheLast;
        bool refused;
    };
    // Each bound is tried at its exact value, which is accepted, and one above it, which is
    // refused.
    const Case cases[] = {
        {"profiles at the bound", kMaxImportedProfiles, 1, false},
        {"one profile past it", kMaxImportedProfiles + 1, 1, true},
        {"actions at the bound", 2, kMaxProfileActions, false},
        {"one action past it", 2, kMaxProfileActions + 1, true},
    };
    for (const Case &row : cases) {
        Json profiles = Json::array();
        for (std::size_t i = 0; i < row.profiles; ++i)
            profiles.push_back({{"id", "p" + std::to_string(i)}});
        Json actions = Json::array();
        for (std::size_t i = 0; i < row.actionsOfTheLast; ++i)
            actions.push_back({{"id", "empty-slot-" + std::to_string(i)}, {"kind", "toggle"}, {"isEnabled", false}});
        // The actions go to the last profile. In the rows with two profiles that is the second, so
        // a check that looked only at the first would miss the excess.
        profiles.back()["actions"] = std::move(actions);
        // Copies the profiles instead of moving them, because the refused rows use them again
        // below.
        const Json document{{"workspaceVersion", 2}, {"profiles", profiles}};
        if (row.refused) {
            EXPECT_THROW(readWorkspaceImport(document, {}, kExportedAt), RecordError) << row.name;
            // The bounds check also accepts raw JSON, so too large a document can be refused
            // before records are built from it.
            EXPECT_THROW(checkImportBounds(Json{{"profiles", profiles}}), RecordError) << row.name;
            // A refused document yields no bundle, so there is nothing for the checks below to
            // work on.
            continue;
        }
        const WorkspaceImport imported = readWorkspaceImport(document, {}, kExportedAt);
        EXPECT_EQ(imported.bundle.profiles.size(), row.profiles) << row.name;
        EXPECT_NO_THROW(checkImportBounds(imported.bundle)) << row.name;
        // The record's own check refuses what the counts before reading refuse.
        ProfileBundle over = imported.bundle;
        // Adds one item to whichever count already sits at its bound: a profile in the row that is
        // full of profiles, otherwise an action in the last profile.
        if (row.profiles == kMaxImportedProfiles)
            over.profiles.push_back(Profile{.id = "one more"});
        else
            over.profiles.back().actions.push_back(ActionDefinition{.id = "one more"});
        EXPECT_THROW(checkImportBounds(over), RecordError) << row.name;
    }
}

} // namespace
} // namespace bruneld
