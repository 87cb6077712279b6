// The host database with its saver on a small tmpfs of the test's own (the test program runs
// under unshare --map-root-user --mount): a data folder that is read-only and then writable
// again, a disk that fills up and then has room again. The edits must land without a restart.

#include "infrastructure/persistence/host_database.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/host/database_workspace_store.h"
#include "state/host/workspace_saver.h"

#include "support/run_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The fixed time and the action id made from the profile id ("p1" gives "p1-a") make two calls
// with the same arguments give the same record, so a stored profile can be compared whole with the
// one in memory.
Profile profile(std::string id, std::string name, std::string label = "Tile")
{
    Profile p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.updatedAt = fromEpochMs(1700000000000);
    ActionDefinition action;
    action.id = p.id + "-a";
    action.label = std::move(label);
    p.actions = {action};
    return p;
}

std::vector<std::string> namesOf(const std::vector<Profile> &profiles)
{
    std::vector<std::string> names;
    for (const Profile &p : profiles)
        names.push_back(p.name);
    return names;
}

// Log lines collected from every thread (the database's own logs from its worker).
class SharedLog
{
public:
    // The sink captures this, so the object has to stay where it is; that is why copying is
    // deleted below.
    SharedLog()
    {
        setLogSink([this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    // Takes the sink away while the mutex and the lines still exist, as members are destroyed only
    // after this body.
    ~SharedLog() { setLogSink({}); }
    SharedLog(const SharedLog &) = delete;
    SharedLog &operator=(const SharedLog &) = delete;

    long count(std::string_view prefix) const
    {
        std::lock_guard lock(m_mutex);
        return std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string &line) { return line.starts_with(prefix); });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class HostStorageFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        // The mount covers the temporary folder, so everything under it counts against 1 MiB and a
        // test can fill it quickly.
        ASSERT_EQ(::mount("none", m_root.c_str(), "tmpfs", 0, "size=1m"), 0)
            << "needs a mount namespace of its own: " << std::strerror(errno);
        // Set only once the mount has succeeded, so TearDown never unmounts a path where nothing
        // was mounted.
        m_mounted = true;
        // Has to follow the mount: a folder made earlier would lie hidden beneath it.
        ASSERT_TRUE(QDir().mkpath(appData()));
    }
    void TearDown() override
    {
        // The database goes before the file system under it; MNT_DETACH then takes the mount away
        // even if something still holds a file there.
        m_database.reset();
        if (m_mounted)
            ::umount2(m_root.c_str(), MNT_DETACH);
    }

    QString appData() const { return m_dir.filePath(QStringLiteral("data")); }
    QString fillerPath() const { return m_dir.filePath(QStringLiteral("filler")); }

    // Gives the saver its store and then what the file holds now: the two profiles of
    // writeInitialFile in the read-only test, none in the full-disk test, where the database is
    // new.
    void openDatabase()
    {
        m_database = std::make_unique<HostDatabase>(appData());
        runTask(m_database->open());
        m_store = std::make_unique<DatabaseWorkspaceStore>(*m_database);
        saver.setStore(m_store.get());
        saver.remember({}, runTask(m_database->loadProfiles()));
    }

    // The file as a later run reads it.
    std::vector<Profile> reloaded()
    {
        // Taken down from the user to the used: the saver lets go of the store, then the store
        // goes, then the database it was made over. The fresh HostDatabase below can then only
        // show what reached the file.
        saver.setStore(nullptr);
        m_store.reset();
        m_database.reset();
        HostDatabase database(appData());
        runTask(database.open());
        return runTask(database.loadProfiles());
    }

    // Writes through a database of its own, past the saver, and drops it on return, so the file
    // exists before its folder becomes read-only.
    void writeInitialFile()
    {
        HostDatabase database(appData());
        runTask(database.open());
        runTask(database.saveProfile(profiles[0]));
        runTask(database.saveProfile(profiles[1]));
    }

    long failedPasses() const { return log.count("[Host] Could not save the workspace"); }

    // Meaningful only after a failed pass: with no error recorded it returns true at once. The
    // wait runs the event loop, so a pass started by the timer can finish.
    bool saved()
    {
        return QTest::qWaitFor([&] { return saver.lastError().empty(); }, 20000);
    }

    std::vector<Profile> profiles{profile("p1", "One"), profile("p2", "Two")};
    ManualTimerSource timers;
    SharedLog log;
    // The callbacks read the vector above at each call, so a test makes an edit simply by changing
    // it. There are no devices.
    WorkspaceSaver saver{WorkspaceSaver::Records{
                             .deviceIds = [] { return std::vector<std::string>{}; },
                             .profileIds =
                                 [this] {
                                     std::vector<std::string> ids;
                                     for (const Profile &p : profiles)
                                         ids.push_back(p.id);
                                     return ids;
                                 },
                             .device = [](const std::string &) -> const Device * { return nullptr; },
                             .profile = [this](const std::string &id) -> const Profile * {
                                 // The returned pointer points into the vector, so a push_back
                                 // that reallocates makes it invalid.
                                 for (const Profile &p : profiles)
                                     if (p.id == id)
                                         return &p;
                                 return nullptr;
                             },
                         },
                         timers,
                         {}};

private:
    QTemporaryDir m_dir;
    std::string m_root;
    bool m_mounted = false;
    std::unique_ptr<HostDatabase> m_database;
    std::unique_ptr<DatabaseWorkspaceStore> m_store;
};

// Leaves the write-ahead log and its index beside the file, as a run that was killed does; with
// them SQLite opens a file in a read-only folder read-only instead of refusing it.
void leaveWriteAheadLog(const QString &file)
{
    // A child process is used because it can end with the connection still open; a normal last
    // close would remove the log and its index.
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(file.toLocal8Bit().constData(), &db);
        // sqlite3_open does not read the file yet; this query does, and so brings the two side
        // files into being.
        sqlite3_exec(db, "SELECT count(*) FROM profiles", nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    // Waits for the child, so the side files are in place and its locks are gone before the folder
    // is mounted read-only.
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(HostStorageFaultTest, AReadOnlyDataFolderKeepsTheEditsAndStoresThemOnceItCanBeWrittenAgain)
{
    writeInitialFile();
    const QString folder = appData() + QStringLiteral("/quillet");
    leaveWriteAheadLog(folder + QStringLiteral("/quillet.db"));
    const std::string mountPoint = folder.toStdString();
    // Binding the folder onto itself makes it a mount of its own, which can turn read-only while
    // the rest of the tmpfs stays writable.
    ASSERT_EQ(::mount(mountPoint.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr), 0);
    // A second call is needed because Linux ignores MS_RDONLY when a bind mount is first made.
    ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    openDatabase();

    profiles[0].name = "One renamed";
    profiles.push_back(profile("p3", "Three"));
    EXPECT_TRUE(runTask(saver.trySave()).failure);
    EXPECT_THAT(saver.lastError(), HasSubstr("readonly database"));
    ASSERT_TRUE(saver.lastProblem());
    EXPECT_EQ(saver.lastProblem()->kind, StoreProblem::Kind::notWritable);
    EXPECT_EQ(saver.lastProblem()->folder, folder.toStdString());

    // Still read-only: a timed pass fails the same way and keeps everything.
    profiles[1].name = "Two renamed";
    timers.advance(WorkspaceSaver::retryInterval);
    // Two, because the trySave above has already logged the first failure and the timed pass adds
    // the second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failedPasses() == 2; }, 20000));
    EXPECT_NE(saver.lastError(), "");
    EXPECT_EQ(saver.unsavedSummary(),
              R"(profile "One renamed" (p1), profile "Two renamed" (p2), profile "Three" (p3))");

    // The same remount without MS_RDONLY makes the folder writable again.
    ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr), 0) << std::strerror(errno);
    timers.advance(WorkspaceSaver::retryInterval);
    ASSERT_TRUE(saved()) << saver.lastError();
    EXPECT_FALSE(saver.lastProblem());
    // A connection that SQLite opened read-only stays so, hence the database must be opened anew
    // before the edits can land.
    EXPECT_GE(log.count("[Host] Opened the host database again"), 1);
    EXPECT_THAT(namesOf(reloaded()), ElementsAre("One renamed", "Two renamed", "Three"));
}

TEST_F(HostStorageFaultTest, AFullDiskKeepsTheEditAndStoresItOnceThereIsRoom)
{
    openDatabase();
    // Stores both profiles while there is room, so the later failure comes from the edit alone.
    ASSERT_TRUE(runTask(saver.trySave()).failure == nullptr);

    // Everything the tmpfs has left goes to one file.
    QFile filler(fillerPath());
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // The flush matters: QFile buffers small writes, so write alone could report success for a
    // block the disk has no room for.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    // 200,000 characters need 49 blocks of 4096 bytes, so the save cannot fit into space the files
    // already have.
    profiles[0] = profile("p1", "One with a long tile", std::string(200000, 'L'));
    EXPECT_TRUE(runTask(saver.trySave()).failure);
    ASSERT_TRUE(saver.lastProblem()) << saver.lastError();
    EXPECT_EQ(saver.lastProblem()->kind, StoreProblem::Kind::full) << saver.lastError();

    ASSERT_TRUE(QFile::remove(filler.fileName()));
    timers.advance(WorkspaceSaver::retryInterval);
    ASSERT_TRUE(saved()) << saver.lastError();
    const std::vector<Profile> stored = reloaded();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], profiles[0]);
    EXPECT_EQ(stored[1], profiles[1]);
}

} // namespace
} // namespace bruneld::test
