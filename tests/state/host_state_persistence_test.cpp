/*
 * Loads a workspace from an in-memory store, edits it through the host and checks what is written
 * back. A test puts records into storedDevices or storedProfiles, has initPersistence read them,
 * and then finds what later saves wrote in the separate devices and profiles maps, with saveCalls
 * counting the writes. Holding saves stops a pass halfway, and failing them shows what survives an
 * error. Loading comes before the edits whose writes are counted, and saveCalls is set to zero
 * just before a counted step.
 */
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// A time passed as nullopt leaves the field unset, which is not the same as epoch 0: the loading
// rules below treat a device never seen differently from one seen long ago.
Device stored(std::string id, std::string name, DevicePresence presence, std::optional<std::int64_t> lastSeenMs,
              std::optional<std::int64_t> pairedMs = std::nullopt)
{
    Device device{
        .id = std::move(id), .name = std::move(name), .presence = presence, .trustLevel = TrustLevel::trusted};
    if (lastSeenMs)
        device.lastSeenAt = fromEpochMs(*lastSeenMs);
    if (pairedMs)
        device.pairedAt = fromEpochMs(*pairedMs);
    return device;
}

// Duplicates share an id, so the name is added to tell which of them survived: "a:new" and "a:old"
// are the same device from different rows.
std::vector<std::string> namesOf(const std::vector<Device> &devices)
{
    std::vector<std::string> names;
    for (const Device &device : devices)
        names.push_back(device.id + ":" + device.name);
    return names;
}

// Position and content are chosen separately. Loading a (1000), b, a (2000) gives the newer a's
// content in the first a's place, so the result is "a:new", "b:b" and not "b:b", "a:new".
TEST_F(HostStateTest, LoadingDedupesDevicesByIdKeepingThePositionOfTheFirst)
{
    const auto offline = DevicePresence::offline;
    const struct
    {
        const char *name;
        std::vector<Device> loaded;
        std::vector<std::string> expected;
    } rows[] = {
        {"later last-seen wins",
         {stored("a", "old", offline, 1000), stored("b", "b", offline, 1), stored("a", "new", offline, 2000)},
         {"a:new", "b:b"}},
        {"tie keeps the first",
         {stored("a", "first", offline, 1000), stored("a", "second", offline, 1000)},
         {"a:first"}},
        {"earlier stays behind",
         {stored("a", "first", offline, 2000), stored("a", "second", offline, 1000)},
         {"a:first"}},
        {"paired time when never seen",
         {stored("a", "first", offline, std::nullopt, 10), stored("a", "second", offline, std::nullopt, 20)},
         {"a:second"}},
        {"connected beats a later time",
         {stored("a", "first", offline, 5000), stored("a", "second", DevicePresence::connected, 1)},
         {"a:second"}},
        {"no times keeps the first",
         {stored("a", "first", offline, std::nullopt), stored("a", "second", offline, std::nullopt)},
         {"a:first"}},
    };
    // The host is shared by the rows while the store is new, so a load must replace the devices of
    // the row before: the b of the first row may not show up in the second.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MemoryWorkspaceStore rowStore;
        rowStore.storedDevices = row.loaded;
        runTask(host->initPersistence(rowStore));
        EXPECT_EQ(namesOf(host->devices()), row.expected);
    }
}

// An empty store leaves the six seed profiles alone and is not filled with them. A stored list,
// even of one profile, replaces the seed as a whole instead of being merged into it.
TEST_F(HostStateTest, LoadingKeepsTheSeedWhereTheStoreIsEmptyAndSavesNothing)
{
    const int before = notifications;
    runTask(host->initPersistence(store));
    EXPECT_EQ(host->profiles().size(), 6u);
    EXPECT_TRUE(host->devices().empty());
    EXPECT_EQ(store.saveCalls, 0);
    // One notification covers the entire load, however many records it brings.
    EXPECT_EQ(notifications, before + 1);

    Profile only;
    only.id = "stored-1";
    only.name = "Stored";
    store.storedProfiles = {only};
    runTask(host->initPersistence(store));
    ASSERT_EQ(host->profiles().size(), 1u);
    EXPECT_EQ(host->profiles()[0].id, "stored-1");
}

// The first request starts a pass; the second and third arrive while it waits, too late to be sure
// that it covers their changes. One further pass serves both, so three calls cost two passes.
TEST_F(HostStateTest, PersistStateRunsOnePassAtATimeAndServesLateRequestsWithOneMorePass)
{
    runTask(host->initPersistence(store));
    store.storedDevices.clear();
    startHosting(false);
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    runTask(approvePendingDevice(*host));
    // Approving a device saves too, so its events are worked off before the counter is reset.
    settleEvents();
    // A full pass writes one row for the approved phone and six for the seed profiles, so the two
    // passes make 14 saves.
    const int savesPerPass = 1 + 6;

    store.saveCalls = 0;
    store.holdSaves();
    // Declared before the tasks that set the flags, so it is destroyed after them.
    bool finished[3] = {false, false, false};
    auto first = awaitAndMark(host->persistState(), finished[0]);
    auto second = awaitAndMark(host->persistState(), finished[1]);
    auto third = awaitAndMark(host->persistState(), finished[2]);
    settleEvents();
    EXPECT_EQ(store.saveCalls, 1) << "the first pass waits at its first save; no other pass runs";
    store.releaseSaves();
    ASSERT_TRUE(waitUntil([&] { return finished[0] && finished[1] && finished[2]; }));
    EXPECT_EQ(store.saveCalls, 2 * savesPerPass) << "the two late requests share one more pass";
}

// A pass must look at the current devices again after each wait. If it wrote from a list taken at
// its start, mob-2 would come back into the store after its removal.
TEST_F(HostStateTest, ADeviceRemovedWhileAPassWaitsIsNotWrittenBack)
{
    store.storedDevices = {Device{.id = "mob-1", .trustLevel = TrustLevel::trusted},
                           Device{.id = "mob-2", .trustLevel = TrustLevel::trusted}};
    startHosting();
    settleEvents();

    store.holdSaves();
    bool saved = false;
    auto pass = awaitAndMark(host->persistState(), saved);
    settleEvents(); // waiting at the save of mob-1
    runTask(removeDevice(*host, "mob-2"));
    store.releaseSaves();
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    EXPECT_TRUE(store.devices.contains("mob-1"));
    EXPECT_FALSE(store.devices.contains("mob-2"));
}

TEST_F(HostStateTest, AFailingSaveReachesTheAwaitingCaller)
{
    startHosting();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // Events left from pairing are handled before saves begin to fail, so the exception belongs to
    // the approval.
    settleEvents();
    store.failSavesWith = "disk full";
    EXPECT_THROW(runTask(approveDevice(*host, "mob-1")), std::runtime_error);
    // The change in memory stays made.
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted);
}

// The order is memory, notification, then the error to the caller. The failed row stays owed to
// the store, so an edit of another profile is enough to get it written.
TEST_F(HostStateTest, AChangeWhoseSaveFailsStillNotifiesIsReportedAndIsStoredByTheNextPass)
{
    runTask(host->initPersistence(store));
    Profile edited = host->profiles().front();
    edited.name = "Edited";
    store.failSavesWith = "disk full";
    const int before = notifications;
    EXPECT_THROW(runTask(host->updateProfile(edited)), std::runtime_error);
    EXPECT_GT(notifications, before) << "the screens see the change";
    EXPECT_EQ(host->profiles().front().name, "Edited");
    EXPECT_EQ(host->lastSaveError(), "disk full");
    EXPECT_TRUE(log.contains("[Host] Could not save the workspace (kept for the next save): disk full"));
    EXPECT_FALSE(store.profiles.contains(edited.id));

    // The next change's pass writes the one that failed too.
    store.failSavesWith.clear();
    runTask(host->addProfile(Profile{.id = "added", .name = "Added"}));
    ASSERT_TRUE(store.profiles.contains(edited.id));
    EXPECT_EQ(store.profiles[edited.id].name, "Edited");
    EXPECT_TRUE(store.profiles.contains("added"));
    // A pass that succeeds clears the error text, so an empty string means that nothing is
    // outstanding.
    EXPECT_EQ(host->lastSaveError(), "");
}

TEST_F(HostStateTest, AnEditWritesOnlyTheRecordsItChanged)
{
    // A store that already holds the whole workspace.
    store.storedProfiles = host->profiles();
    store.storedDevices = {stored("mob-1", "Pixel", DevicePresence::offline, 1000),
                           stored("mob-2", "Other", DevicePresence::offline, 2000)};
    // Loading both lists from the store leaves no row waiting to be written, so the counts below
    // belong to the edits alone.
    runTask(host->initPersistence(store));
    ASSERT_GE(host->profiles().size(), 2u);

    store.saveCalls = 0;
    // The second profile is not the primary one, which lets the later setActiveProfile change two
    // rows: the old primary and this one.
    Profile edited = host->profiles()[1];
    edited.name = "Edited";
    runTask(host->updateProfile(edited));
    EXPECT_EQ(store.saveCalls, 1) << "one profile row, no device row";
    EXPECT_EQ(store.profiles.at(edited.id).name, "Edited");
    // Loaded rows stay in storedDevices; this map gets only saved ones, so its being empty proves
    // that no device was written.
    EXPECT_TRUE(store.devices.empty());

    store.saveCalls = 0;
    runTask(host->setActiveProfile(host->profiles()[1].id));
    EXPECT_EQ(store.saveCalls, 2) << "the profile that was primary and the one that is now";

    store.saveCalls = 0;
    runTask(host->revokeDevice("mob-2"));
    EXPECT_EQ(store.saveCalls, 1);
    EXPECT_EQ(store.devices.at("mob-2").trustLevel, TrustLevel::revoked);

    store.saveCalls = 0;
    runTask(host->persistState());
    // Two devices and six seed profiles make eight saves, though nothing changed since the last
    // edit.
    EXPECT_EQ(store.saveCalls, static_cast<int>(host->devices().size() + host->profiles().size()))
        << "an explicit save still writes everything";
}

} // namespace
} // namespace bruneld::test
