/*
 * Checks the saver that compares the workspace's records with those it knows to be stored and
 * writes only the differences. It reads the records through callbacks, so a test edits the
 * fixture's vectors and then runs a pass; the store logs each write or throws. What could not be
 * written stays due and is written by the next pass, which comes from a save call or from a retry
 * timer that the tests advance by hand. Errors show in the saver's last error, in the log and
 * through a callback on each change.
 */
#include "state/host/workspace_saver.h"

#include "shared/runtime/detached_task.h"
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A store that logs every write and can fail them.
class CountingStore final : public WorkspaceStore
{
public:
    std::vector<std::string> writes; // "device d1", "profile p1", "delete profile p2"
    // While this is not empty, each save and delete throws it.
    std::string failWith;

    // Loading returns nothing in this store. Tests that need records to count as stored pass them
    // to the saver with remember().
    QCoro::Task<std::vector<Device>> loadDevices() override { co_return std::vector<Device>{}; }
    QCoro::Task<std::vector<Profile>> loadProfiles() override { co_return std::vector<Profile>{}; }
    // The write runs inside the coroutine, so its exception is carried by the task and reaches
    // whoever awaits it.
    QCoro::Task<void> saveDevice(Device device) override { co_return write("device " + device.id); }
    QCoro::Task<void> saveProfile(Profile profile) override
    {
        co_return write("profile " + profile.id + " " + profile.name);
    }
    QCoro::Task<void> deleteDevice(std::string id) override { co_return write("delete device " + id); }
    QCoro::Task<void> deleteProfile(std::string id) override { co_return write("delete profile " + id); }

private:
    void write(std::string what)
    {
        // Throws before logging, so the log holds only the writes that succeeded.
        if (!failWith.empty())
            throw std::runtime_error(failWith);
        writes.push_back(std::move(what));
    }
};

class WorkspaceSaverTest : public ::testing::Test
{
protected:
    WorkspaceSaverTest()
    {
        devices = {Device{.id = "d1"}, Device{.id = "d2"}};
        profiles = {Profile{.id = "p1", .name = "One"}, Profile{.id = "p2", .name = "Two"}};
        saver.setStore(&store);
    }

    template <typename T>
    static std::vector<std::string> idsOf(const std::vector<T> &records)
    {
        std::vector<std::string> ids;
        for (const T &record : records)
            ids.push_back(record.id);
        return ids;
    }
    // Null means that the record is no longer in the workspace. The pointer leads into the vector
    // and holds only until that vector changes.
    template <typename T>
    static const T *byId(const std::vector<T> &records, const std::string &id)
    {
        for (const T &record : records)
            if (record.id == id)
                return &record;
        return nullptr;
    }

    // Turns the exception with which save() reports a failed pass into false, so tests can check
    // the outcome and go on.
    bool save()
    {
        try {
            runTask(saver.save());
            return true;
        } catch (const std::runtime_error &) {
            return false;
        }
    }

    std::vector<Device> devices;
    std::vector<Profile> profiles;
    CountingStore store;
    int errorChanges = 0;
    LogCapture log;
    ManualTimerSource timers;
    // The callbacks read the fixture's vectors at the time of each call, so an edit is seen by the
    // next pass without telling the saver.
    WorkspaceSaver::Records records()
    {
        return {
            .deviceIds = [this] { return idsOf(devices); },
            .profileIds = [this] { return idsOf(profiles); },
            .device = [this](const std::string &id) { return byId(devices, id); },
            .profile = [this](const std::string &id) { return byId(profiles, id); },
        };
    }
    // Declared last, so that all it refers to exists before it and is destroyed after it.
    WorkspaceSaver saver{records(), timers, [this] { ++errorChanges; }};
};

TEST_F(WorkspaceSaverTest, APassWritesOnlyTheRecordsThatDifferFromTheStoredOnesInWorkspaceOrder)
{
    ASSERT_TRUE(save());
    EXPECT_THAT(store.writes, ElementsAre("device d1", "device d2", "profile p1 One", "profile p2 Two"))
        << "nothing is known to be stored yet";

    store.writes.clear();
    ASSERT_TRUE(save());
    EXPECT_THAT(store.writes, IsEmpty()) << "nothing changed since";

    profiles[1].name = "Two again";
    devices[0].name = "Renamed";
    ASSERT_TRUE(save());
    // The device comes first although the profile was edited first: devices are written before
    // profiles, each in the order of its vector.
    EXPECT_THAT(store.writes, ElementsAre("device d1", "profile p2 Two again"));

    store.writes.clear();
    // Makes the saver treat all four records as not stored, so they are written although none has
    // changed.
    saver.markEverything();
    ASSERT_TRUE(save());
    EXPECT_EQ(store.writes.size(), 4u);
}

// Its waiters are resumed from the event loop; a saver gone before that must not leave them
// suspended for good.
TEST_F(WorkspaceSaverTest, ASaverGoneBeforeItsWaitersResumeHandsThemTheOutcomeOfTheirPass)
{
    struct Row
    {
        const char *name;
        std::string failWith;
        bool saved;
    };
    const Row rows[] = {{"written", "", true}, {"write failed", "disk full", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store.failWith = row.failWith;
        // The fixture's saver lives until the test ends, but this test has to destroy one while a
        // caller is still waiting for it.
        auto own = std::make_unique<WorkspaceSaver>(records(), timers, [] {});
        own->setStore(&store);
        std::optional<bool> saved;
        // The saver and the result are passed as parameters and not captured: the lambda object is
        // gone after this statement, while a coroutine keeps its parameters in its own frame.
        startDetached(
            [](WorkspaceSaver &waitedOn, std::optional<bool> &outcome) -> QCoro::Task<void> {
                // trySave() reports a failure in its result, whereas save() throws it.
                outcome = !(co_await waitedOn.trySave()).failure;
            }(*own, saved),
            "Test");
        ASSERT_FALSE(saved) << "not resumed inside the pass";
        // The event loop has not run since the pass, so it is the destruction that resumes the
        // waiter. It gets the real outcome of its pass, true or false depending on the row, and
        // not a general failure.
        own.reset();
        EXPECT_EQ(saved, row.saved);
    }
}

TEST_F(WorkspaceSaverTest, LoadedRecordsAreNotWrittenBack)
{
    // Marks the four records as stored, so the new "p3" is the only difference left.
    saver.remember(devices, profiles);
    profiles.push_back(Profile{.id = "p3", .name = "Three"});
    ASSERT_TRUE(save());
    EXPECT_THAT(store.writes, ElementsAre("profile p3 Three"));
}

TEST_F(WorkspaceSaverTest, AFailedWriteIsReportedKeptAndWrittenByTheNextPass)
{
    saver.remember(devices, profiles);
    profiles[0].name = "One edited";
    store.failWith = "disk full";
    EXPECT_FALSE(save());
    EXPECT_EQ(saver.lastError(), "disk full");
    EXPECT_EQ(errorChanges, 1);
    EXPECT_TRUE(log.contains("[Host] Could not save the workspace (kept for the next save): disk full"));

    // Changed again meanwhile: the next pass writes what the record is then.
    profiles[0].name = "One again";
    store.failWith.clear();
    ASSERT_TRUE(save());
    // Two edits lead to one write, with the latest name.
    EXPECT_THAT(store.writes, ElementsAre("profile p1 One again"));
    EXPECT_EQ(saver.lastError(), "");
    // The callback runs once when the error appears and once more when it is cleared.
    EXPECT_EQ(errorChanges, 2);
}

TEST_F(WorkspaceSaverTest, AFailedDeleteIsTriedAgainAndARemovedRecordIsNotWrittenBack)
{
    saver.remember(devices, profiles);
    store.failWith = "locked";
    profiles.pop_back();
    // The deletion does not throw when the store fails. The error is kept and the id stays due for
    // deletion.
    runTask(saver.deleteProfile("p2"));
    EXPECT_EQ(saver.lastError(), "locked");

    store.failWith.clear();
    ASSERT_TRUE(save());
    // "p2" is no longer among the workspace's ids, so the pass repeats the deletion but does not
    // save the record again.
    EXPECT_THAT(store.writes, ElementsAre("delete profile p2"));
    EXPECT_EQ(saver.lastError(), "");
}

TEST_F(WorkspaceSaverTest, WhileAWriteFailsAPassRunsAgainEveryFewSecondsUntilEverythingIsStored)
{
    saver.remember(devices, profiles);
    profiles[0].name = "One edited";
    devices.push_back(Device{.id = "d3"});
    store.failWith = "attempt to write a readonly database";
    EXPECT_FALSE(save());
    // Devices are listed before profiles, although the profile changed first. The profile is shown
    // with its name and its id.
    EXPECT_EQ(saver.unsavedSummary(), "device d3, profile \"One edited\" (p1)");

    // Still failing: the timer's pass fails too and the timer goes on.
    const auto failures = [&] {
        return std::count(log.lines().begin(), log.lines().end(),
                          "[Host] Could not save the workspace (kept for the next save): attempt to write a readonly "
                          "database");
    };
    timers.advance(WorkspaceSaver::retryInterval);
    // The save above logged the first failure and the timer's pass the second. That pass runs
    // through the event loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failures() == 2; }, 10000));
    EXPECT_THAT(store.writes, IsEmpty());

    // Writable again: the next tick stores both without any further edit or save call.
    store.failWith.clear();
    // The failed pass has left the timer running, so one more interval is enough.
    timers.advance(WorkspaceSaver::retryInterval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.lastError().empty(); }, 10000));
    EXPECT_THAT(store.writes, ElementsAre("device d3", "profile p1 One edited"));
    EXPECT_EQ(saver.unsavedSummary(), "");
    EXPECT_FALSE(saver.lastProblem());

    // Nothing unsaved: no more passes.
    store.writes.clear();
    timers.advance(WorkspaceSaver::retryInterval * 3);
    // Gives a pass that a tick might have started the chance to run; without this the empty log
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_THAT(store.writes, IsEmpty());
}

} // namespace
} // namespace bruneld::test
