// What the host state relies on from its workspace store, run against the host database and
// against the tests' store in memory: both must keep and return records alike, or the host
// state tests check the double.

#include "infrastructure/persistence/host_database.h"
#include "state/host/database_workspace_store.h"
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One of the two subjects the contract runs against. Both offer the same three things: a flag for
// whether loaded devices come back offline, access to the store, and a restart that keeps the
// records.
class MemoryStoreSubject
{
public:
    // Tests seed a connected phone through it.
    static constexpr bool loadsDevicesOffline = false;
    WorkspaceStore &store() { return m_store; }
    // A new run over what was kept: the same records.
    void restart() {}

private:
    // The records live in this member, which a restart leaves alone.
    MemoryWorkspaceStore m_store;
};

// Runs the contract against a real database in a temporary folder. A restart closes it and opens
// it again, so only what reached the folder can be loaded afterwards.
class DatabaseStoreSubject
{
public:
    static constexpr bool loadsDevicesOffline = true;
    // The first opening takes the same path as each later one.
    DatabaseStoreSubject() { restart(); }
    // The reference is valid only until the next restart, which builds a new store. That is why
    // the tests ask for the store at each use.
    WorkspaceStore &store() { return *m_store; }
    void restart()
    {
        // The store goes first because it was built on a reference to the database, and the old
        // database is gone before a new one opens the same folder.
        m_store.reset();
        m_database.reset();
        m_database = std::make_unique<HostDatabase>(m_folder.path());
        runTask(m_database->open());
        m_store = std::make_unique<DatabaseWorkspaceStore>(*m_database);
    }

private:
    // Declared first, so the folder is removed only after the store and the database in it are
    // gone.
    QTemporaryDir m_folder;
    std::unique_ptr<HostDatabase> m_database;
    std::unique_ptr<DatabaseWorkspaceStore> m_store;
};

Device storeContractDevice(const std::string &id, const std::string &name)
{
    // Most fields differ from their defaults, so a store that loses one fails the comparison. The
    // last digits of the time, 123, require it to be kept to the millisecond.
    Device device;
    device.id = id;
    device.name = name;
    device.trustLevel = TrustLevel::trusted;
    device.networkLabel = "192.168.1.20";
    device.assignedProfileId = "p-1";
    device.lastSeenAt = fromEpochMs(1700000000123);
    device.pairedAt = fromEpochMs(1700000000000);
    device.secretHash = std::string(64, 'a');
    return device;
}

Profile storeContractProfile(const std::string &id, const std::string &name, std::vector<std::string> actionIds)
{
    // The actions are made from the given ids in their order, each with a nested payload, so a
    // comparison of profiles also covers their order and content.
    Profile profile{.id = id, .name = name, .gridRows = 2, .gridColumns = 3};
    profile.updatedAt = fromEpochMs(1700000000456);
    for (const std::string &actionId : actionIds)
        profile.actions.push_back(ActionDefinition{.id = actionId,
                                                   .label = "Label " + actionId,
                                                   .kind = ActionKind::keystroke,
                                                   .iconCodePoint = 0xE8B8,
                                                   .payload = {{"value", "ctrl+c"}}});
    return profile;
}

// Reduces records to their ids for checks on which ones are there and in what order.
std::vector<std::string> storeContractIds(const auto &records)
{
    std::vector<std::string> ids;
    for (const auto &record : records)
        ids.push_back(record.id);
    return ids;
}

template <typename Subject>
class WorkspaceStoreContract : public ::testing::Test
{
protected:
    // Loads from the store at each call, so the result reflects its state at that moment.
    std::vector<Device> devices() { return runTask(subject.store().loadDevices()); }
    std::vector<Profile> profiles() { return runTask(subject.store().loadProfiles()); }

    Subject subject;
};

using StoreSubjects = ::testing::Types<MemoryStoreSubject, DatabaseStoreSubject>;
// Runs each contract test below once per subject, with a new subject each time.
TYPED_TEST_SUITE(WorkspaceStoreContract, StoreSubjects);

TYPED_TEST(WorkspaceStoreContract, AnEmptyStoreLoadsNothing)
{
    // The fixture depends on the type parameter, so its members can only be reached through
    // "this".
    EXPECT_THAT(this->devices(), IsEmpty());
    EXPECT_THAT(this->profiles(), IsEmpty());
    EXPECT_THAT(this->subject.store().unreadableDeviceIds(), IsEmpty());
}

TYPED_TEST(WorkspaceStoreContract, SavedRecordsLoadAsTheyWereSavedAcrossARestart)
{
    Device online = storeContractDevice("mob-1", "Pixel");
    // A connection does not outlive the host's run, so the database returns this device as
    // offline. The expected record below differs in nothing else.
    online.presence = DevicePresence::connected;
    runTask(this->subject.store().saveDevice(online));
    const Profile profile = storeContractProfile("p-1", "Work", {"a", "b", "c"});
    runTask(this->subject.store().saveProfile(profile));
    this->subject.restart();

    Device loaded = online;
    if (TypeParam::loadsDevicesOffline)
        loaded.presence = DevicePresence::offline;
    EXPECT_THAT(this->devices(), ElementsAre(loaded));
    EXPECT_THAT(this->profiles(), ElementsAre(profile)) << "with its actions in their order";
}

TYPED_TEST(WorkspaceStoreContract, ASaveReplacesTheRecordOfItsIdInItsPlace)
{
    // Three profiles, so that replacing the middle one shows whether it keeps its place.
    for (const std::string id : {"p-1", "p-2", "p-3"})
        runTask(this->subject.store().saveProfile(storeContractProfile(id, "Deck " + id, {id + "-a", id + "-b"})));
    // One action replaces two. An action left over from the old record would make the loaded
    // profile unequal to this one.
    const Profile edited = storeContractProfile("p-2", "Renamed", {"p-2-z"});
    runTask(this->subject.store().saveProfile(edited));
    for (const std::string id : {"mob-1", "mob-2"})
        runTask(this->subject.store().saveDevice(storeContractDevice(id, "Phone " + id)));
    // Saved after "mob-2", so a store that moved a replaced device to the end would return the two
    // in the wrong order.
    runTask(this->subject.store().saveDevice(storeContractDevice("mob-1", "Renamed phone")));
    this->subject.restart();

    const std::vector<Profile> loaded = this->profiles();
    EXPECT_THAT(storeContractIds(loaded), ElementsAre("p-1", "p-2", "p-3"));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1], edited) << "the old actions are gone with the old record";
    const std::vector<Device> devices = this->devices();
    EXPECT_THAT(storeContractIds(devices), ElementsAre("mob-1", "mob-2"));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "Renamed phone");
}

TYPED_TEST(WorkspaceStoreContract, ADeleteRemovesOnlyItsRecordAndAnUnknownIdIsNoError)
{
    for (const std::string id : {"p-1", "p-2"})
        runTask(this->subject.store().saveProfile(storeContractProfile(id, "Deck " + id, {id + "-a"})));
    for (const std::string id : {"mob-1", "mob-2"})
        runTask(this->subject.store().saveDevice(storeContractDevice(id, "Phone " + id)));
    // The first profile and the last device are deleted, so the records that stay are not at the
    // same place in both lists.
    runTask(this->subject.store().deleteProfile("p-1"));
    runTask(this->subject.store().deleteDevice("mob-2"));
    EXPECT_NO_THROW(runTask(this->subject.store().deleteProfile("missing")));
    EXPECT_NO_THROW(runTask(this->subject.store().deleteDevice("missing")));
    // After a restart the records must still be gone, which shows that the deletion was stored
    // too.
    this->subject.restart();

    EXPECT_THAT(storeContractIds(this->profiles()), ElementsAre("p-2"));
    EXPECT_THAT(storeContractIds(this->devices()), ElementsAre("mob-1"));

    // Saved again after its delete, a profile comes back with only the actions it has now.
    const Profile back = storeContractProfile("p-1", "Back", {"new"});
    runTask(this->subject.store().saveProfile(back));
    const std::vector<Profile> loaded = this->profiles();
    // The deletion gave up the old place: "p-1" now comes after "p-2", whereas replacing an
    // existing record keeps its position.
    EXPECT_THAT(storeContractIds(loaded), ElementsAre("p-2", "p-1"));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1], back);
}

} // namespace
} // namespace bruneld::test
