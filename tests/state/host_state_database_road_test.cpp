// The host state on a real database file, started again as the user restarts the program: what
// was edited comes back exactly, in the order the profiles tab showed it.

#include "infrastructure/persistence/host_database.h"
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

#include <QTemporaryDir>

namespace bruneld::test {
namespace {

using ::testing::ElementsAreArray;

class HostStateDatabaseTest : public HostStateTest
{
protected:
    // The base constructor has already made a host without a database; restart() replaces it with
    // one that loads from the file.
    HostStateDatabaseTest() { restart(); }
    ~HostStateDatabaseTest() override
    {
        // The host was given a reference to the database, so it must go first. Left to the
        // language, database would be destroyed before host, which is a member of the base class.
        // The base destructor then finds no host and just settles the events.
        host.reset();
        database.reset();
    }

    // Tears down host and database and builds both anew on the same folder, so what the new host
    // shows beyond its seed was read from the file. The base class's notification counter is not
    // connected to the new host.
    void restart()
    {
        if (host)
            host->disconnect();
        host.reset();
        database.reset();
        database = std::make_unique<HostDatabase>(folder.path());
        runTask(database->open());
        host = createSeedHostState(timers, automation, scriptedOptions());
        runTask(host->initPersistence(*database));
    }

    std::vector<std::string> ids() const
    {
        std::vector<std::string> result;
        for (const Profile &profile : host->profiles())
            result.push_back(profile.id);
        return result;
    }

    // Declared before database and so destroyed after it: the file is closed before its folder is
    // deleted.
    QTemporaryDir folder;
    std::unique_ptr<HostDatabase> database;
};

TEST_F(HostStateDatabaseTest, TwentyEditsWithARestartAfterEveryFifthComeBackAsEdited)
{
    for (int i = 0; i < 4; ++i)
        runTask(host->addProfile(Profile{.id = "extra-" + std::to_string(i), .name = "Extra " + std::to_string(i)}));
    restart();
    std::vector<Profile> expected = host->profiles();
    ASSERT_GE(expected.size(), 6u);

    for (int edit = 1; edit <= 20; ++edit) {
        SCOPED_TRACE("edit " + std::to_string(edit));
        // Different profiles in turn, the first one among them.
        const std::size_t index = std::size_t(edit * 7) % expected.size();
        // Seven steps round the list: with ten profiles, edit 1 takes index 7, edit 2 index 4 and
        // edit 10 index 0.
        Profile profile = host->profiles()[index];
        profile.name = "Edit " + std::to_string(edit);
        ActionDefinition added{.id = "added-" + std::to_string(edit), .label = "Tile " + std::to_string(edit)};
        added.payload = Json{{"text", "typed " + std::to_string(edit)}};
        profile.actions.push_back(added);
        // The new action is already in the list, so a size of one means front() is that action,
        // and its label stays as made.
        if (profile.actions.size() > 1)
            profile.actions.front().label = "First of edit " + std::to_string(edit);
        runTask(host->updateProfile(profile));
        // Checked at once, so that a failed save is reported at its own edit and not as a
        // difference up to four edits later.
        ASSERT_EQ(host->lastSaveError(), "");
        expected = host->profiles();
        if (edit % 5 == 0) {
            restart();
            ASSERT_THAT(host->profiles(), ElementsAreArray(expected));
        }
    }
}

TEST_F(HostStateDatabaseTest, AnImportAndADeleteKeepTheOrderOfTheOthers)
{
    runTask(host->persistState());
    // These ids are the reference for both halves of the test: the import may add to the end, the
    // delete may take one out, and nothing else may move.
    std::vector<std::string> order = ids();
    ASSERT_GE(order.size(), 3u);

    // The bundle holds the first profile, changed, and a new one.
    Profile changed = host->profiles().front();
    changed.name = "Imported over the first";
    const Profile fresh{.id = "imported-new", .name = "Imported new"};
    runTask(host->mergeProfileBundle(ProfileBundle{.version = 2, .profiles = {changed, fresh}}));
    order.push_back(fresh.id);
    restart();
    EXPECT_THAT(ids(), ElementsAreArray(order));
    EXPECT_EQ(host->profiles().front().name, "Imported over the first");

    runTask(host->removeProfile(order[1]));
    // The same index is taken out of the expected list, so the profiles after it move up by one
    // and keep their order.
    order.erase(order.begin() + 1);
    restart();
    EXPECT_THAT(ids(), ElementsAreArray(order));
}

TEST_F(HostStateDatabaseTest, ImportedDevicesStayPendingAcrossRestartsUntilTheUserRemovesThem)
{
    // The first device claims to be trusted and the second says nothing of trust; both must end up
    // pending, so an import cannot grant trust.
    const Json document = Json{{"workspaceVersion", 2},
                               {"devices", Json::array({
                                               Json{{"id", "mob-bare"}, {"name", "Bare"}, {"trustLevel", "trusted"}},
                                               Json{{"id", "mob-set"}, {"name", "Set"}, {"assignedProfileId", "p"}},
                                           })}};
    runTask(host->mergeWorkspaceExport(document));
    const auto listed = [&] {
        std::vector<std::string> result;
        for (const Device &device : host->visibleDevices())
            if (device.trustLevel == TrustLevel::pending)
                result.push_back(device.id);
        return result;
    };
    ASSERT_THAT(listed(), ::testing::ElementsAre("mob-bare", "mob-set"));
    // The second restart loads what the first one left behind, which shows a start that drops or
    // rewrites these records.
    for (int run = 0; run < 2; ++run) {
        restart();
        EXPECT_THAT(listed(), ::testing::ElementsAre("mob-bare", "mob-set")) << "restart " << run;
    }

    runTask(host->removeDevice("mob-bare"));
    EXPECT_THAT(listed(), ::testing::ElementsAre("mob-set"));
    restart();
    EXPECT_THAT(listed(), ::testing::ElementsAre("mob-set"));
    EXPECT_EQ(host->lastSaveError(), "");
}

} // namespace
} // namespace bruneld::test
