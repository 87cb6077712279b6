/*
 * Edits, imports and assigns profiles on a host that serves one scripted phone, and checks the
 * host's memory, the store and the messages sent to the phone against each other. servePhone()
 * brings up the connection and clears the sent messages, so a test sees just the pushes it causes.
 * Host edits raise the sync revision from 42, while changes to one device's choice or own set push
 * without raising it. Messages from the phone are injected by emitting the peer's messageReceived
 * signal, and where their handling is asynchronous the test waits or settles events before
 * checking.
 */
#include "domain/profile_bounds.h"
#include "domain/record_error.h"
#include "state/engine/action_engine.h"
#include "state/engine/timer_actions_parts.h"
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The name follows from the id, so replacing a seed profile by one made here shows up in its name.
// Without action ids the profile has no actions.
Profile makeProfile(const std::string &id, std::vector<std::string> actionIds = {})
{
    Profile profile;
    profile.id = id;
    profile.name = "Profile " + id;
    for (const std::string &actionId : actionIds) {
        ActionDefinition action;
        action.id = actionId;
        action.label = actionId;
        profile.actions.push_back(action);
    }
    return profile;
}

// Without an active id the bundle names none, which the host handles differently from an id that
// matches nothing only where a test below shows it.
ProfileBundle bundleOf(std::vector<Profile> profiles, std::optional<std::string> activeId = std::nullopt)
{
    return ProfileBundle{.version = 1, .activeProfileId = std::move(activeId), .profiles = std::move(profiles)};
}

// The helpers read peer->sent anew on each call, so clearing that list restarts the counting for
// syncs() and reasons() alike.
class HostStateProfilesTest : public HostStateTest
{
protected:
    // A phone approved as "mob-1" with its data channel open; what was sent so far is cleared.
    void servePhone()
    {
        // The steps depend on each other: the phone connects to a running host, is approved after
        // pairing, and gets its first sync when the channel opens. That sync carries revision 42
        // because connecting is no edit.
        startHosting();
        phone = connectPhone();
        pairAndApprove(*phone, "mob-1");
        peer->openChannel();
        ASSERT_EQ(syncs().size(), 1u);
        EXPECT_EQ(syncs()[0]["reason"], "connected");
        EXPECT_EQ(syncs()[0]["revision"], 42);
        EXPECT_EQ(peer->sent.back().type, DataMessageType::timerSync) << "the timers follow the profiles";
        peer->sent.clear();
    }

    // Returns copies in the order of sending. The result is a temporary, so an element of syncs()
    // may be used within one expression or a range loop but must not be kept by reference.
    std::vector<Json> syncs() const
    {
        std::vector<Json> bodies;
        for (const DataChannelMessage &message : peer->sent)
            if (message.type == DataMessageType::profileSync)
                bodies.push_back(message.data);
        return bodies;
    }

    std::vector<std::string> reasons() const
    {
        std::vector<std::string> result;
        for (const Json &body : syncs())
            result.push_back(body["reason"].get<std::string>());
        return result;
    }

    std::vector<std::string> profileIds(const Json &body) const
    {
        std::vector<std::string> ids;
        for (const Json &profile : body["profiles"])
            ids.push_back(profile["id"].get<std::string>());
        return ids;
    }

    // Reads the host's primary profile, not the one assigned to a device. "none" stands for no
    // primary, so a comparison fails with readable text instead of reading an empty optional.
    std::string activeId() const
    {
        const auto active = host->activeProfile();
        return active ? active->id : std::string("none");
    }

    // Kept as a member so that it outlives servePhone() and a test can still look at the messages
    // the phone received.
    std::unique_ptr<ScriptedPhone> phone;
};

// Four edits take the revision from 42 to 46. The phone's own request is answered with 46 again,
// since asking changes nothing, and for the same reason it adds no fifth notification.
TEST_F(HostStateProfilesTest, HostEditsPushTheirReasonWithARisingRevisionThenStoreAndNotify)
{
    servePhone();
    const int before = notifications;

    runTask(host->addProfile(makeProfile("new")));
    EXPECT_EQ(store.profiles.count("new"), 1u);
    // Same id, new name: the update finds its target by id. The profile was added last, so the
    // pushed list has it at the back.
    Profile renamed = makeProfile("new");
    renamed.name = "Renamed";
    runTask(host->updateProfile(renamed));
    runTask(host->setActiveProfile("new"));
    EXPECT_EQ(activeId(), "new");
    // Removing the primary profile makes the first remaining one primary and deletes its row.
    runTask(host->removeProfile("new"));
    EXPECT_EQ(activeId(), "prof-001");
    EXPECT_THAT(store.deletedProfiles, ElementsAre("new"));
    EXPECT_EQ(store.profiles.count("new"), 0u);
    // The answer is checked without waiting, so the request has to be answered while the signal is
    // being emitted.
    Q_EMIT peer->messageReceived(DataChannelMessage{.type = DataMessageType::requestProfileSync});

    EXPECT_THAT(reasons(),
                ElementsAre("profileAdded", "profileUpdated", "activeProfileChanged", "profileRemoved", "requested"));
    std::vector<std::int64_t> revisions;
    for (const Json &body : syncs())
        revisions.push_back(body["revision"].get<std::int64_t>());
    EXPECT_THAT(revisions, ElementsAre(43, 44, 45, 46, 46));
    EXPECT_EQ(syncs()[1]["profiles"].back()["name"], "Renamed");
    EXPECT_EQ(syncs()[2]["activeProfileId"], "new");
    EXPECT_EQ(notifications - before, 4);
    EXPECT_EQ(host->syncRevision().revision, 46);
}

// An update never turns into an insert. The call returns normally, and the list, the revision, the
// pushes, the saves and the notifications all stay as they were.
TEST_F(HostStateProfilesTest, UpdateOfAnUnknownIdChangesNothing)
{
    servePhone();
    // A copy, because auto drops the reference; it stays unchanged whatever the host does to its
    // own list.
    const auto profilesBefore = host->profiles();
    const int before = notifications;
    const int savesBefore = store.saveCalls;

    runTask(host->updateProfile(makeProfile("nobody")));

    EXPECT_EQ(host->profiles(), profilesBefore);
    EXPECT_EQ(host->syncRevision().revision, 42);
    EXPECT_THAT(syncs(), IsEmpty());
    EXPECT_EQ(store.saveCalls, savesBefore);
    EXPECT_EQ(notifications, before);
}

// The bound is inclusive: kMaxProfileActions actions are accepted and one more is refused. The
// refusal comes before anything changes, so neither the list nor the phone nor the screens see a
// part of the rejected edit.
TEST_F(HostStateProfilesTest, NoEditGrowsAProfilePastTheActionBoundAndNoImportBringsOne)
{
    servePhone();
    Profile full = makeProfile("full");
    // Disabled actions count towards the bound as well, since a profile full of them has no room
    // for another.
    for (std::size_t i = 0; i < kMaxProfileActions; ++i)
        full.actions.push_back(ActionDefinition{.id = "empty-slot-" + std::to_string(i), .isEnabled = false});
    runTask(host->addProfile(full));
    ASSERT_EQ(syncs().size(), 1u) << "a profile at the bound is taken";
    const auto profilesBefore = host->profiles();
    const int before = notifications;

    Profile grown = full;
    grown.actions.push_back(ActionDefinition{.id = "one-more"});
    EXPECT_THROW(runTask(host->updateProfile(grown)), RecordError);
    EXPECT_THROW(runTask(host->addProfile(grown.copyWith({}))), RecordError);
    std::vector<Profile> many;
    // Running to i <= kMaxImportedProfiles makes one profile more than an import may hold.
    for (std::size_t i = 0; i <= kMaxImportedProfiles; ++i)
        many.push_back(makeProfile("imported-" + std::to_string(i)));
    EXPECT_THROW(runTask(host->mergeProfileBundle(bundleOf(std::move(many)))), RecordError);
    // This bundle has a single profile, so what refuses it is the bound on actions and not the one
    // on profiles.
    EXPECT_THROW(runTask(host->mergeProfileBundle(bundleOf({grown}))), RecordError);

    EXPECT_EQ(host->profiles(), profilesBefore);
    // The only sync is still the one from adding the full profile.
    EXPECT_EQ(syncs().size(), 1u);
    EXPECT_EQ(notifications, before);

    // Changes within the bound still go through.
    full.name = "Renamed";
    runTask(host->updateProfile(full));
    EXPECT_EQ(syncs().size(), 2u);
}

// The host takes an unknown active id as no choice at all and clears the primary. A bundle
// assigned to a device behaves otherwise: there an unknown id falls to the first profile.
TEST_F(HostStateProfilesTest, UnknownActiveIdLeavesNoPrimaryAndRemovingEverythingPushesAnEmptyList)
{
    servePhone();
    runTask(host->setActiveProfile("zzz"));
    EXPECT_FALSE(host->activeProfile());
    // Walks over a copy, because removeProfile changes the host's list; iterating over that list
    // itself would leave the loop with invalid iterators.
    for (const Profile &profile : std::vector<Profile>(host->profiles()))
        runTask(host->removeProfile(profile.id));

    EXPECT_THAT(host->profiles(), IsEmpty());
    ASSERT_FALSE(syncs().empty());
    EXPECT_EQ(syncs().back()["profiles"], Json::array());
    // No active profile travels as JSON null, not as an empty string or a missing profile's id.
    EXPECT_TRUE(syncs().back()["activeProfileId"].is_null());
}

// A phone may choose its own profile but may not edit one. The choice is stored with the device,
// so the host's primary profile and the revision stay where they were.
TEST_F(HostStateProfilesTest, SyncSettingsMovesOnlyThatDeviceAndNeverWritesAProfile)
{
    servePhone();
    const auto profilesBefore = host->profiles();

    // A "profile" alone does nothing; with an id only the id acts.
    Json injected = makeProfile("prof-002").toJson();
    injected["name"] = "Injected";
    injected["isPrimary"] = true;
    Q_EMIT peer->messageReceived(
        DataChannelMessage{.type = DataMessageType::syncSettings, .data = Json{{"profile", injected}}});
    // There is no event to wait for when nothing should happen, so pending work is run first;
    // checking at once would pass even if a push were on its way.
    settleEvents();
    EXPECT_THAT(syncs(), IsEmpty());
    // The id is sent with spaces around it and must still match prof-003, so it is trimmed before
    // the lookup.
    Q_EMIT peer->messageReceived(DataChannelMessage{
        .type = DataMessageType::syncSettings, .data = Json{{"activeProfileId", " prof-003 "}, {"profile", injected}}});
    ASSERT_TRUE(waitUntil([&] { return !syncs().empty(); }));

    EXPECT_EQ(device("mob-1")->assignedProfileId, "prof-003");
    EXPECT_EQ(store.devices.at("mob-1").assignedProfileId, "prof-003");
    EXPECT_THAT(reasons(), ElementsAre("deviceActiveProfileChanged"));
    EXPECT_EQ(syncs()[0]["activeProfileId"], "prof-003");
    EXPECT_EQ(host->profiles(), profilesBefore);
    EXPECT_EQ(activeId(), "prof-001");
    EXPECT_EQ(host->syncRevision().revision, 42);

    // A null id is no id: it must not move the device to its first profile.
    const std::size_t pushes = syncs().size();
    Q_EMIT peer->messageReceived(
        DataChannelMessage{.type = DataMessageType::syncSettings, .data = Json{{"activeProfileId", nullptr}}});
    settleEvents();
    EXPECT_EQ(device("mob-1")->assignedProfileId, "prof-003");
    EXPECT_EQ(syncs().size(), pushes);
}

// Memory is changed and pushed even when the row can't be written, so phone and host agree. The
// error remains in lastSaveError() until a later pass writes the device.
TEST_F(HostStateProfilesTest, SyncSettingsOnAFullDiskStillPushesAndIsStoredByTheNextPass)
{
    servePhone();
    store.failSavesWith = "disk full";
    Q_EMIT peer->messageReceived(
        DataChannelMessage{.type = DataMessageType::syncSettings, .data = Json{{"activeProfileId", "prof-003"}}});
    ASSERT_TRUE(waitUntil([&] { return !syncs().empty(); })) << "memory changed, so the phone hears it";
    EXPECT_EQ(syncs().back()["activeProfileId"], "prof-003");
    EXPECT_EQ(device("mob-1")->assignedProfileId, "prof-003");
    EXPECT_EQ(host->lastSaveError(), "disk full");

    store.failSavesWith.clear();
    runTask(host->persistState());
    EXPECT_EQ(store.devices.at("mob-1").assignedProfileId, "prof-003");
    EXPECT_EQ(host->lastSaveError(), "");
}

// With six profiles, one step back from index 0 gives index 5, and one step forward from there
// gives 0 again. A device steps through its own set in the same way, from a to c and back to a.
TEST_F(HostStateProfilesTest, RelativeSwitchWrapsAroundForTheHostAndForADevice)
{
    servePhone();
    const std::string last = host->profiles().back().id;
    runTask(switchProfileRelative(*host, -1, std::nullopt));
    EXPECT_EQ(activeId(), last);
    runTask(switchProfileRelative(*host, +1, std::nullopt));
    EXPECT_EQ(activeId(), "prof-001");

    // The bundle names no active profile, so the device starts at a, the first one.
    runTask(host->assignProfileBundleToDevice("mob-1", bundleOf({makeProfile("a"), makeProfile("b"), makeProfile("c")}),
                                              "Own"));
    runTask(switchProfileRelative(*host, -1, std::string("mob-1")));
    EXPECT_EQ(device("mob-1")->assignedProfileId, "c");
    runTask(switchProfileRelative(*host, +1, std::string("mob-1")));
    EXPECT_EQ(device("mob-1")->assignedProfileId, "a");
    EXPECT_EQ(activeId(), "prof-001") << "a device's switch leaves the host's profile alone";
    EXPECT_EQ(syncs().back()["activeProfileId"], "a");
}

// The last argument of findActionById picks the list to search: a device id means that device's
// own set if it has one, and nullopt means the host's profiles. The same action id can therefore
// be found for the host and missing for the phone.
TEST_F(HostStateProfilesTest, ADeviceWithItsOwnSetSeesAndFindsOnlyThatSet)
{
    servePhone();
    // Before an assignment the phone has no set of its own and finds the host's actions. This
    // shows that the later miss comes from the set and not from a wrong id.
    const std::string hostAction = host->activeProfile()->actions.front().id;
    ASSERT_TRUE(findActionById(*host, hostAction, std::nullopt, std::string("mob-1")));

    // An active id naming nothing in the bundle falls to its first profile.
    runTask(host->assignProfileBundleToDevice(
        "mob-1", bundleOf({makeProfile("a", {"a-1"}), makeProfile("b", {"b-1"})}, "zzz"), "Own"));
    EXPECT_EQ(device("mob-1")->assignedProfileId, "a");
    EXPECT_EQ(device("mob-1")->profileBundleLabel, "Own");
    EXPECT_EQ(reasons().back(), "deviceProfileBundleAssigned");
    EXPECT_THAT(profileIds(syncs().back()), ElementsAre("a", "b"));
    EXPECT_EQ(findActionById(*host, "a-1", std::nullopt, std::string("mob-1"))->id, "a-1");
    EXPECT_FALSE(findActionById(*host, hostAction, std::nullopt, std::string("mob-1")));
    EXPECT_TRUE(findActionById(*host, hostAction, std::nullopt, std::nullopt));

    // A toggle inside the device's set rewrites only that set.
    Profile changed = makeProfile("b", {"b-1"});
    changed.name = "Changed";
    runTask(updateDeviceBundleProfile(*host, "mob-1", changed));
    EXPECT_EQ(reasons().back(), "profileChanged");
    EXPECT_EQ(syncs().back()["profiles"][1]["name"], "Changed");
    // The revision belongs to the host's profiles, so rewriting a profile in the device's set
    // leaves it at 42.
    EXPECT_EQ(host->syncRevision().revision, 42);

    // An empty set: the phone gets no profiles and finds no action, not the host's.
    runTask(host->assignProfileBundleToDevice("mob-1", bundleOf({}), "Empty"));
    // An empty set is still a set. Treating it like no set would hand the phone the host's
    // profiles, so the assigned id becomes empty and the sync carries an empty list with a null
    // active id.
    EXPECT_EQ(device("mob-1")->assignedProfileId, "");
    EXPECT_EQ(syncs().back()["profiles"], Json::array());
    EXPECT_TRUE(syncs().back()["activeProfileId"].is_null());
    EXPECT_THAT(profilesForDevice(*host, std::string("mob-1")), IsEmpty());
    EXPECT_FALSE(findActionById(*host, hostAction, std::nullopt, std::string("mob-1")));
    EXPECT_FALSE(activeProfileForDevice(*host, std::string("mob-1")));

    // The host moves to prof-002 first, so that clearing the set has to read the current primary;
    // with prof-001 still active, a fixed default would pass as well.
    runTask(host->setActiveProfile("prof-002"));
    runTask(host->clearProfileBundleOverride("mob-1"));
    EXPECT_EQ(device("mob-1")->assignedProfileId, "prof-002");
    EXPECT_EQ(reasons().back(), "deviceProfileBundleCleared");
    EXPECT_EQ(profileIds(syncs().back()).size(), host->profiles().size());

    // Unknown devices change nothing.
    const int before = notifications;
    // These calls return without an exception: an unknown device is passed over.
    runTask(host->setDeviceAssignedProfile("nobody", "prof-001"));
    runTask(host->clearProfileBundleOverride("nobody"));
    EXPECT_EQ(notifications, before);
}

// An import checks the entire document before applying any of it. Otherwise the valid profile
// "extra" would stay in the list after the bad device behind it had stopped the import.
TEST_F(HostStateProfilesTest, WorkspaceExportImportsBackUnchangedAndABadDocumentChangesNothing)
{
    servePhone();
    const Json exported = host->buildWorkspaceExport();
    const auto profilesBefore = host->profiles();
    // Presence describes the running connection, so importing a document must not make the
    // connected phone look offline.
    const auto presence = device("mob-1")->presence;

    // A successful import pushes twice: once when the profiles are merged and once when the
    // workspace is complete.
    runTask(host->mergeWorkspaceExport(exported));
    EXPECT_THAT(reasons(), ElementsAre("profileBundleMerged", "workspaceImported"));
    EXPECT_EQ(host->profiles(), profilesBefore);
    EXPECT_EQ(device("mob-1")->presence, presence);
    // Comparing the text of both exports also covers fields that the checks above don't look at.
    EXPECT_EQ(host->buildWorkspaceExport().dump(), exported.dump());

    // Fails at a device after valid profiles: nothing is applied.
    Json bad = exported;
    bad["profiles"].push_back(makeProfile("extra").toJson());
    bad["devices"].push_back(Json{{"id", "other"}, {"trustLevel", "bogus"}});
    // Removes the two pushes of the good import, so an empty list below means that the bad one
    // sent nothing.
    peer->sent.clear();
    const int before = notifications;
    EXPECT_THROW(runTask(host->mergeWorkspaceExport(bad)), RecordError);
    EXPECT_EQ(host->profiles(), profilesBefore);
    EXPECT_FALSE(device("other"));
    EXPECT_THAT(syncs(), IsEmpty());
    EXPECT_EQ(notifications, before);
}

// The trust level in a document takes effect at once on a live session. The phone is cut off
// before the import's syncs go out, the session ends with the reason "revoked", and the new level
// is stored.
TEST_F(HostStateProfilesTest, AnImportThatRevokesTheServedPhoneEndsItsSession)
{
    servePhone();
    Json document = host->buildWorkspaceExport();
    // A non-const reference is needed here: changing a copy of the entry would leave the document,
    // and so the phone's trust, as it was.
    for (Json &entry : document["devices"])
        if (entry["id"] == "mob-1")
            entry["trustLevel"] = "revoked";

    runTask(host->mergeWorkspaceExport(document));
    EXPECT_THAT(syncs(), IsEmpty()) << "nothing goes to a phone the document no longer trusts";
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::revoked);
    EXPECT_FALSE(currentDeviceId(*host));
    ASSERT_TRUE(phone->waitFor(SignalingType::disconnect));
    EXPECT_EQ(phone->first(SignalingType::disconnect)->data, (Json{{"reason", "revoked"}}));
    EXPECT_EQ(store.devices.at("mob-1").trustLevel, TrustLevel::revoked);
}

// A known id is replaced in its place and an unknown one goes to the end, so two profiles raise
// the count by one and prof-002 stays at index 1. Both changes and the new active id travel in one
// push.
TEST_F(HostStateProfilesTest, ProfileBundleMergeReplacesAppendsAndSetsTheActiveProfile)
{
    servePhone();
    const std::size_t count = host->profiles().size();
    Profile replaced = makeProfile("prof-002");
    runTask(host->mergeProfileBundle(bundleOf({replaced, makeProfile("added")}, "added")));
    ASSERT_EQ(host->profiles().size(), count + 1);
    EXPECT_EQ(host->profiles()[1].name, replaced.name);
    EXPECT_EQ(activeId(), "added");
    EXPECT_THAT(reasons(), ElementsAre("profileBundleMerged"));

    runTask(host->mergeProfileBundle(bundleOf({})));
    EXPECT_EQ(reasons().size(), 1u) << "an empty bundle changes nothing";
}

// A profile read from the folder lives as long as its file. When the file goes, the profile leaves
// the list first and its row is deleted after that, which is why both are waited for in turn.
TEST_F(HostStateProfilesTest, FolderProfilesJoinTheListAndAGoneFileDropsItsProfileAndRow)
{
    servePhone();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The extension is in capitals, so the match on file names must ignore case.
    const QString path = QDir(folder.path()).filePath("A.JSON");
    {
        // The inner block closes the file, and so flushes it, before the sync reads the folder.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(makeProfile("from-folder").toJson().dump().c_str());
    }

    EXPECT_EQ(runTask(host->startProfileFolderSync(folder.path())), 1);
    EXPECT_EQ(host->profiles().back().id, "from-folder");
    EXPECT_THAT(reasons(), ElementsAre("profilesFolderChanged"));
    // Storing may finish after startProfileFolderSync has returned its count, so the row is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return store.profiles.count("from-folder") == 1; }));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(waitUntil([&] {
        // The clock moves on every poll and not once before waiting, because the removal may be
        // noticed later than a single advance, and the timer started then would never fire.
        timers.advance(std::chrono::milliseconds(300));
        return host->profiles().back().id != "from-folder";
    }));
    EXPECT_EQ(reasons().back(), "profilesFolderChanged");
    ASSERT_TRUE(waitUntil([&] { return store.profiles.count("from-folder") == 0; }));
    EXPECT_THAT(store.deletedProfiles, ElementsAre("from-folder"));
}

// The press names prof-004 while prof-001 is active, so the action is looked up in the named
// profile. One press gives one answer, which repeats the action id and carries the outcome.
TEST_F(HostStateProfilesTest, APhonePressRunsTheActionAndAnswersWithItsResult)
{
    servePhone();
    Q_EMIT peer->messageReceived(DataChannelMessage{.type = DataMessageType::executeAction,
                                                    .data = {{"actionId", "act-ps-001"}, {"profileId", "prof-004"}}});
    ASSERT_TRUE(waitUntil([&] { return !peer->sent.empty(); }));

    // The profile names its program: it is brought to the front first.
    EXPECT_THAT(automation.lines(), ElementsAre("focusApplication(Photoshop.exe, Photoshop)", "sendKeystroke(ctrl+z)"));
    ASSERT_EQ(peer->sent.size(), 1u);
    EXPECT_EQ(peer->sent[0].type, DataMessageType::actionResult);
    EXPECT_EQ(peer->sent[0].data,
              (Json{{"actionId", "act-ps-001"}, {"success", true}, {"message", "Executed: 元に戻す"}}));
}

// Pressing is tried with the action id alone and with the host profile's id added. Neither form
// may fall back to the host's profiles when the phone's own set is empty.
TEST_F(HostStateProfilesTest, APhoneGivenAnEmptySetRunsNoneOfTheHostsActionsAndStartsNoTimer)
{
    servePhone();
    runTask(host->assignProfileBundleToDevice("mob-1", bundleOf({}), "Empty"));
    // The assignment has pushed a sync; it is removed so that the list holds nothing but answers
    // and their number can be compared with the presses.
    peer->sent.clear();
    automation.clear();
    std::size_t presses = 0;
    for (const Profile &profile : host->profiles())
        for (const ActionDefinition &action : profile.actions) {
            Q_EMIT peer->messageReceived(
                DataChannelMessage{.type = DataMessageType::executeAction, .data = {{"actionId", action.id}}});
            Q_EMIT peer->messageReceived(DataChannelMessage{
                .type = DataMessageType::executeAction, .data = {{"actionId", action.id}, {"profileId", profile.id}}});
            presses += 2;
        }
    // Without this check a host with no actions would pass the test with no press made.
    ASSERT_GT(presses, 0u);
    ASSERT_TRUE(waitUntil([&] { return peer->sent.size() >= presses; }));
    for (const DataChannelMessage &reply : peer->sent) {
        EXPECT_EQ(reply.type, DataMessageType::actionResult);
        EXPECT_EQ(reply.data["success"], false) << reply.data.dump();
    }
    EXPECT_THAT(automation.lines(), IsEmpty());
    // A started timer need not leave a line in the automation log, so the running timers are
    // counted separately.
    EXPECT_EQ(TimerActionsParts::runtimeCount(actionEngine(*host).timerActions()), 0u);
}

// Sends 50 profiles of 128 actions, 6400 in all, in one sync. Fifty of the actions point to a
// large file and 6350 to a small one, so both ways of sending an icon occur in every imported
// profile.
TEST_F(HostStateProfilesTest, ALargeWorkspaceTravelsWholeWithSmallIconsInlinedAndLargeOnesAsPaths)
{
    QTemporaryDir dir;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString smallIcon = dir.filePath("small.png");
    ASSERT_TRUE(image.save(smallIcon));
    QFile smallFile(smallIcon);
    ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
    // The expected text is built from the bytes of the saved file, so it doesn't depend on how the
    // image was encoded.
    const std::string smallUri = "data:image/png;base64," + smallFile.readAll().toBase64().toStdString();
    const QString largeIcon = dir.filePath("large.png");
    {
        QFile large(largeIcon);
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        // 3 * 1024 * 1024 is 3145728 bytes. The content is no real picture, which is enough
        // because the icon should travel as its path.
        large.write(QByteArray(3 * 1024 * 1024, 'x'));
    }

    std::vector<Profile> profiles;
    for (int p = 0; p < 50; ++p) {
        std::vector<std::string> ids;
        for (int a = 0; a < 128; ++a)
            ids.push_back("p" + std::to_string(p) + "-a" + std::to_string(a));
        Profile profile = makeProfile("bulk-" + std::to_string(p), ids);
        // Action 0 gets the large icon and actions 1 to 127 the small one, matching the checks at
        // the end.
        for (std::size_t a = 0; a < profile.actions.size(); ++a)
            profile.actions[a].imagePath = (a == 0 ? largeIcon : smallIcon).toStdString();
        profiles.push_back(std::move(profile));
    }
    servePhone();
    runTask(host->mergeProfileBundle(bundleOf(profiles, "bulk-7")));

    ASSERT_EQ(syncs().size(), 1u);
    // What the phone reads is the text that went over the wire.
    const Json body = Json::parse(syncs()[0].dump());
    EXPECT_EQ(body["activeProfileId"], "bulk-7");
    // The six seed profiles come first and the 50 imported ones follow, 56 in total.
    ASSERT_EQ(body["profiles"].size(), 56u);
    // Index 6 holds bulk-0, so p - 6 gives back the number used in the ids: at p = 55 the last
    // action is "p49-a127".
    for (std::size_t p = 6; p < 56; ++p) {
        // The reference points into body, which lives to the end of the test, and not into the
        // temporary list from syncs().
        const Json &actions = body["profiles"][p]["actions"];
        ASSERT_EQ(actions.size(), 128u);
        EXPECT_EQ(actions[0]["imagePath"], largeIcon.toStdString());
        for (std::size_t a = 1; a < actions.size(); ++a)
            ASSERT_EQ(actions[a]["imagePath"], smallUri) << p << "/" << a;
        EXPECT_EQ(actions[127]["id"], "p" + std::to_string(p - 6) + "-a127");
    }
}

} // namespace
} // namespace bruneld::test
