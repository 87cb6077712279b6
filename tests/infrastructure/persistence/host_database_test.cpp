/*
 * Runs the host database against real SQLite files in a temporary folder and checks what survives
 * a reopen, what an upgrade makes of old files, and how bad rows and failed saves are handled.
 * Tests write through a HostDatabase, driving its tasks to the end with runTask, then reopen the
 * file or read rows over a second, raw connection, so a value kept only in memory does not pass as
 * stored. The raw connection also plants rows for the loader to cope with. Loads and saves throw
 * until open() has succeeded, which is why the fixture's factory opens the database before handing
 * it out.
 */
#include "infrastructure/persistence/host_database.h"

#include "infrastructure/persistence/legacy_database_files.h"
#include "shared/runtime/log.h"
#include "support/run_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <mutex>

namespace bruneld {
namespace {

using test::runTask;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Leaves the remaining fields at their defaults. The volume knob test relies on this: its
// untouched "after" row must read back with icon 0 and payload {}.
ActionDefinition action(std::string id, std::string label, ActionKind kind = ActionKind::text)
{
    ActionDefinition a;
    a.id = std::move(id);
    a.label = std::move(label);
    a.kind = kind;
    return a;
}

// Every field away from its default, so a column that is not written or read shows.
ActionDefinition richAction()
{
    ActionDefinition a;
    a.id = "act-rich";
    a.label = "Deploy ✓";
    a.subtitle = "ステージング";
    a.kind = ActionKind::shell;
    a.iconCodePoint = 0xE86F;
    // All 32 bits are set. The value 4294967295 does not fit a signed 32-bit integer, so reading
    // the column too narrowly would give another number.
    a.accentValue = 0xFFFFFFFF;
    a.isEnabled = false;
    // "zeta" stands before "alpha", so a JSON type that sorts its keys would change the stored
    // text. The single quotes would break SQL put together without binding or escaping.
    a.payload = Json::parse(R"({"zeta":1,"command":"echo 'hi'","alpha":[1,2.5,{"x":null}],"rowSpan":2})");
    a.onDoubleTapActionId = "d";
    a.onLongPressActionId = "l";
    a.onSwipeUpActionId = "u";
    a.onSwipeDownActionId = "dn";
    a.onSwipeLeftActionId = "lf";
    a.onSwipeRightActionId = "rt";
    a.imagePath = "C:\\icons\\deploy.png";
    a.rivePath = "anim.riv";
    a.hapticPattern = HapticPattern::heavy;
    return a;
}

// The fixed time ends in 123 ms, so a column that kept whole seconds would fail the equality
// checks.
Profile profile(std::string id, std::string name, std::vector<ActionDefinition> actions)
{
    Profile p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.actions = std::move(actions);
    p.updatedAt = fromEpochMs(1700000000123);
    return p;
}

Device device(std::string id, TrustLevel trust)
{
    Device d;
    d.id = std::move(id);
    d.name = "Pixel 8";
    d.trustLevel = trust;
    return d;
}

// Binary mode stops newline translation on Windows, so two reads can be compared byte for byte. A
// file that cannot be opened gives an empty string.
std::string readBytes(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects the log lines written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        setLogSink([this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            // Copies the text, because the string_view only points at characters owned by the
            // caller. The lock lets lines arrive from a thread other than the one that reads them.
            m_lines.emplace_back(line);
        });
    }
    // The sink's lambda holds this, so it has to be taken out before the members are destroyed. An
    // empty sink is installed; whatever was set before the capture is not put back.
    ~LogCapture() { setLogSink({}); }
    // Hands out a copy made under the lock, so a test can walk through it while further lines come
    // in.
    std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Gives each test its own app data folder. filePath() builds the path itself instead of asking a
// HostDatabase, so a test can write an old file there before any database object exists.
class HostDatabaseTest : public ::testing::Test
{
protected:
    QString filePath() const { return m_dir.filePath(QStringLiteral("quillet/quillet.db")); }

    // Returns an owning pointer so that a test can close the file by ending a scope or calling
    // reset(). If open() fails, the exception leaves through here and fails the test.
    std::unique_ptr<HostDatabase> openDatabase()
    {
        auto database = std::make_unique<HostDatabase>(m_dir.path());
        runTask(database->open());
        return database;
    }

    // A second handle on the file, to look at or tamper with rows directly.
    sqlite::Connection rawConnection() const { return sqlite::Connection::open(filePath().toStdString()); }

    // Gives the first result column of each row as text, in query order, and an empty vector when
    // no row matches. SQL NULL becomes the word NULL, so a query must avoid data where that word
    // would be ambiguous.
    std::vector<std::string> column(const std::string &sql) const
    {
        sqlite::Connection db = rawConnection();
        sqlite::Statement statement = db.prepare(sql);
        std::vector<std::string> values;
        while (statement.step())
            values.push_back(statement.columnType(0) == sqlite::ColumnType::null ? "NULL" : statement.text(0));
        return values;
    }

    // SQLite creates a missing file but not a missing folder, so a test that writes the file
    // before HostDatabase runs has to call this first. The ASSERT only leaves this function; it
    // does not end the calling test.
    void prepareFolder() const { ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("quillet"))); }

    // Belongs to the fixture and so outlives the databases and connections, which are locals of
    // the test bodies. Their files are closed before the folder is deleted.
    QTemporaryDir m_dir;
};

TEST_F(HostDatabaseTest, OpeningCreatesTheFolderAndAnEmptyCurrentFile)
{
    // Neither "missing" nor "parents" exists, so open() has to create both levels and then the
    // quillet folder below them.
    const QString appData = m_dir.filePath(QStringLiteral("missing/parents"));
    HostDatabase database(appData);
    EXPECT_EQ(database.filePath(), appData + QStringLiteral("/quillet/quillet.db"));
    runTask(database.open());

    EXPECT_TRUE(QFileInfo::exists(database.filePath()));
    EXPECT_TRUE(runTask(database.loadDevices()).empty());
    EXPECT_TRUE(runTask(database.loadProfiles()).empty());
    sqlite::Connection db = sqlite::Connection::open(database.filePath().toStdString());
    // Pins the current schema version. The test for newer files uses 9, one above this, so a
    // schema change that raises the number has to move both.
    EXPECT_EQ(db.userVersion(), 8);
}

TEST_F(HostDatabaseTest, CallsNeedOneSuccessfulOpen)
{
    HostDatabase database(m_dir.path());
    EXPECT_THROW(runTask(database.loadProfiles()), DatabaseError);
    EXPECT_THROW(runTask(database.saveDevice(device("d", TrustLevel::trusted))), DatabaseError);
    runTask(database.open());
    // A second open() is refused, but the refusal must not close or damage the connection that is
    // already there, as the load after it shows.
    EXPECT_THROW(runTask(database.open()), DatabaseError);
    EXPECT_NO_THROW(runTask(database.loadProfiles()));
}

TEST_F(HostDatabaseTest, ProfilesSurviveARestartWithEveryField)
{
    Profile first = profile("prof-1", "Work", {richAction(), action("a2", "Second")});
    first.isPrimary = true;
    first.gridRows = 4;
    first.gridColumns = 6;
    first.currentPageNumber = 2;
    first.targetProcessName = "code.exe";
    first.targetWindowTitle = "Visual Studio Code";
    first.focusBeforeAction = false;
    first.updatedAt = fromEpochMs(1712345678901);
    // A profile without actions: a load that built profiles by joining them to their action rows
    // would lose it.
    const Profile second = profile("prof-2", "Empty", {});
    {
        // The block ends the first database, so the check further down reads from the file and not
        // from anything the writer still held.
        auto database = openDatabase();
        runTask(database->saveProfile(first));
        runTask(database->saveProfile(second));
    }
    auto database = openDatabase();
    EXPECT_THAT(runTask(database->loadProfiles()), ElementsAre(first, second));
    // Payload key order is part of the stored text.
    EXPECT_THAT(column("SELECT payload_json FROM actions WHERE id = 'act-rich'"),
                ElementsAre(R"({"zeta":1,"command":"echo 'hi'","alpha":[1,2.5,{"x":null}],"rowSpan":2})"));
}

TEST_F(HostDatabaseTest, ResavingReplacesTheActionsAndTheirOrder)
{
    auto database = openDatabase();
    runTask(database->saveProfile(profile("p", "Deck", {action("a", "A"), action("b", "B"), action("c", "C")})));
    // Drops b and puts c ahead of a, so one save has to delete a row, move a row and keep both
    // remaining contents.
    const Profile reordered = profile("p", "Deck", {action("c", "C"), action("a", "A")});
    runTask(database->saveProfile(reordered));

    EXPECT_THAT(runTask(database->loadProfiles()), ElementsAre(reordered));
    // Positions are numbered anew from 0 in list order. c moves from 2 to 0, a from 0 to 1, and no
    // row of b is left.
    EXPECT_THAT(column("SELECT id || '=' || sort_order FROM actions ORDER BY sort_order"), ElementsAre("c=0", "a=1"));
}

TEST_F(HostDatabaseTest, SavingAgainKeepsEveryListInItsOrderAcrossARestart)
{
    {
        auto database = openDatabase();
        // All four profiles use the action ids a and b. An id is unique only within its profile,
        // so saving one profile must not disturb the rows of another.
        for (const char *id : {"p1", "p2", "p3", "p4"})
            runTask(database->saveProfile(profile(id, id, {action("a", "A"), action("b", "B")})));
        for (const char *id : {"d1", "d2", "d3"})
            runTask(database->saveDevice(device(id, TrustLevel::trusted)));
        // Edits of the first ones, a delete in the middle, a new one at the end.
        runTask(database->saveProfile(profile("p1", "p1 renamed", {action("b", "B2"), action("c", "C")})));
        runTask(database->saveProfile(profile("p3", "p3 renamed", {action("a", "A3"), action("b", "B")})));
        // p2 lies between two edited profiles, so the gap it leaves must not change the order of
        // its neighbours.
        runTask(database->deleteProfile("p2"));
        runTask(database->saveProfile(profile("p5", "p5", {})));
        Device renamed = device("d1", TrustLevel::revoked);
        renamed.name = "Renamed";
        runTask(database->saveDevice(renamed));
    }
    auto database = openDatabase();
    std::vector<std::string> order;
    for (const Profile &p : runTask(database->loadProfiles()))
        order.push_back(p.name);
    // The list p1, p2, p3, p4 loses p2 and gains p5. The edited p1 and p3 stay where they were; a
    // save that deleted and reinserted the profile row could send them to the end.
    EXPECT_THAT(order, ElementsAre("p1 renamed", "p3 renamed", "p4", "p5"));
    std::vector<std::string> devices;
    for (const Device &d : runTask(database->loadDevices()))
        devices.push_back(d.id + ":" + d.name);
    EXPECT_THAT(devices, ElementsAre("d1:Renamed", "d2:Pixel 8", "d3:Pixel 8"));
    // p1 lost its a because the second save no longer listed it, p2's rows went with the profile,
    // and p5 never had any.
    EXPECT_THAT(column("SELECT profile_id || '/' || id || '=' || label FROM actions ORDER BY profile_id, sort_order"),
                ElementsAre("p1/b=B2", "p1/c=C", "p3/a=A3", "p3/b=B", "p4/a=A", "p4/b=B"));
}

TEST_F(HostDatabaseTest, RepeatedActionIdsInOneProfileKeepTheLaterOne)
{
    auto database = openDatabase();
    runTask(
        database->saveProfile(profile("p", "Deck", {action("x", "first"), action("y", "Y"), action("x", "later")})));
    // Three actions end as two rows, since profile and id together form the key. The later x wins
    // with its position as well: the x at 0 disappears, leaving Y and then "later".
    EXPECT_THAT(column("SELECT label FROM actions ORDER BY sort_order"), ElementsAre("Y", "later"));
}

TEST_F(HostDatabaseTest, DevicesSurviveARestartAndComeBackOffline)
{
    Device full = device("dev-1", TrustLevel::trusted);
    full.presence = DevicePresence::connected;
    full.networkLabel = "192.168.1.20";
    full.assignedProfileId = "prof-2";
    full.profileBundleJson = R"({"version":1,"exportedAt":5,"activeProfileId":null,"profiles":[]})";
    full.profileBundleLabel = "Phone set";
    full.lastSeenAt = fromEpochMs(1700000000999);
    full.pairedAt = fromEpochMs(1600000000001);
    full.secretHash = std::string(64, 'a');
    Device bare = device("dev-2", TrustLevel::revoked);
    bare.presence = DevicePresence::waitingApproval;
    {
        auto database = openDatabase();
        runTask(database->saveDevice(full));
        runTask(database->saveDevice(bare));
    }
    auto database = openDatabase();
    // Presence describes a live connection, which cannot outlast the process, so connected and
    // waitingApproval both load as offline. The other fields must match what was saved.
    Device expectedFull = full;
    expectedFull.presence = DevicePresence::offline;
    Device expectedBare = bare;
    expectedBare.presence = DevicePresence::offline;
    EXPECT_THAT(runTask(database->loadDevices()), ElementsAre(expectedFull, expectedBare));
    // In SQL, joining text with NULL gives NULL for the whole expression. quote() turns each NULL
    // into a word first, so the result shows that both times are missing, not just one of them.
    EXPECT_THAT(column("SELECT quote(last_seen_at) || ' ' || quote(paired_at) FROM devices WHERE id = 'dev-2'"),
                ElementsAre("NULL NULL"));
}

TEST_F(HostDatabaseTest, DeletingRemovesTheRowsAndNothingElse)
{
    auto database = openDatabase();
    runTask(database->saveDevice(device("keep", TrustLevel::trusted)));
    runTask(database->saveDevice(device("gone", TrustLevel::pending)));
    runTask(database->saveProfile(profile("keep", "Keep", {action("a", "A")})));
    // Both profiles hold an action with id a. A delete that matched on the action id without the
    // profile id would also take keep/a.
    runTask(database->saveProfile(profile("gone", "Gone", {action("a", "A"), action("b", "B")})));

    runTask(database->deleteDevice("gone"));
    runTask(database->deleteProfile("gone"));

    const std::vector<Device> devices = runTask(database->loadDevices());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "keep");
    const std::vector<Profile> profiles = runTask(database->loadProfiles());
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].id, "keep");
    EXPECT_EQ(profiles[0].actions.size(), 1u);
    EXPECT_THAT(column("SELECT profile_id || '/' || id FROM actions"), ElementsAre("keep/a"));
}

TEST_F(HostDatabaseTest, AVolumeKnobRowLoadsAsVolumeAndIsStoredSoAtOnce)
{
    auto database = openDatabase();
    runTask(database->saveProfile(profile("p", "Deck", {action("before", "Before"), action("after", "After")})));
    // Puts the row into its older form behind the open database's back: another kind name, a label
    // with a trailing space, other payload keys and one key, "other", that has no counterpart.
    rawConnection().execute("UPDATE actions SET kind = 'volumeKnob', label = 'Volume Knob ', icon_code_point = 1, "
                            "payload_json = '{\"tapValue\":\"down\",\"stepSize\":3,\"other\":1}' WHERE id = 'before'");

    const std::vector<Profile> profiles = runTask(database->loadProfiles());
    ASSERT_EQ(profiles.size(), 1u);
    ASSERT_EQ(profiles[0].actions.size(), 2u);
    const ActionDefinition &volume = profiles[0].actions[0];
    EXPECT_EQ(volume.kind, ActionKind::volume);
    EXPECT_EQ(volume.label, "Volume Control");
    EXPECT_EQ(volume.iconCodePoint, 0xF4A5);
    // tapValue becomes value and stepSize becomes repeat, with their contents kept, while "other"
    // is dropped.
    EXPECT_EQ(volume.payload, Json::parse(R"({"value":"down","repeat":3})"));
    EXPECT_EQ(profiles[0].actions[1].id, "after");

    // Nothing was saved since the raw update, so the new form in the file was written by the load
    // itself. 62629 is 0xF4A5 in decimal. The neighbouring text row is unchanged.
    EXPECT_THAT(
        column("SELECT id || ' ' || kind || ' ' || label || ' ' || icon_code_point || ' ' || payload_json "
               "FROM actions ORDER BY sort_order"),
        ElementsAre(R"(before volume Volume Control 62629 {"value":"down","repeat":3})", "after text After 0 {}"));
}

TEST_F(HostDatabaseTest, AVersionOneFileUpgradesAndLoads)
{
    prepareFolder();
    // Has to run before openDatabase(), because the upgrade happens while opening. The writer's
    // own connection is closed again when it returns.
    test::writeVersion1File(filePath().toStdString());
    auto database = openDatabase();

    const std::vector<Device> devices = runTask(database->loadDevices());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].id, "dev-1");
    EXPECT_EQ(devices[0].trustLevel, TrustLevel::trusted);
    EXPECT_EQ(devices[0].networkLabel, "Wi-Fi");
    EXPECT_EQ(devices[0].lastSeenAt, fromEpochMs(1700000000123));
    EXPECT_EQ(devices[0].pairedAt, fromEpochMs(1690000000456));
    // Version 1 has no column for this or for the secret hash, so the upgraded rows load with
    // empty strings.
    EXPECT_EQ(devices[0].assignedProfileId, "");
    EXPECT_EQ(devices[0].secretHash, "");
    EXPECT_EQ(devices[1].trustLevel, TrustLevel::revoked);
    EXPECT_EQ(devices[1].lastSeenAt, std::nullopt);
    EXPECT_EQ(devices[1].presence, DevicePresence::offline);

    const std::vector<Profile> profiles = runTask(database->loadProfiles());
    ASSERT_EQ(profiles.size(), 2u);
    const Profile &work = profiles[0];
    EXPECT_EQ(work.id, "prof-1");
    EXPECT_TRUE(work.isPrimary);
    // The old file stores no grid size. Rows and columns take the defaults 3 and 5, and the target
    // process, focus flag and page number below are filled in the same way.
    EXPECT_EQ(work.gridRows, 3);
    EXPECT_EQ(work.gridColumns, 5);
    EXPECT_EQ(work.updatedAt, fromEpochMs(1700000001000));
    EXPECT_EQ(work.targetProcessName, "");
    EXPECT_TRUE(work.focusBeforeAction);
    EXPECT_EQ(work.currentPageNumber, 0);
    ASSERT_EQ(work.actions.size(), 2u);
    EXPECT_EQ(work.actions[0].id, "act-1");
    EXPECT_EQ(work.actions[0].subtitle, "Ctrl+C");
    EXPECT_EQ(work.actions[0].kind, ActionKind::keystroke);
    // The file holds 4279523033, which is this value in decimal. It is above the signed 32-bit
    // range and must come through the upgrade whole.
    EXPECT_EQ(work.actions[0].accentValue, 0xFF1456D9);
    EXPECT_EQ(work.actions[0].payload, Json::parse(R"({"keys":"ctrl+c"})"));
    EXPECT_EQ(work.actions[0].hapticPattern, HapticPattern::press);
    // The old volumeKnob row goes through two changes, the new schema and then the new kind, with
    // {"tapValue":"down","stepSize":3} ending as {"value":"down","repeat":3}.
    EXPECT_EQ(work.actions[1].kind, ActionKind::volume);
    EXPECT_EQ(work.actions[1].payload, Json::parse(R"({"value":"down","repeat":3})"));
    EXPECT_FALSE(profiles[1].isPrimary);
    // This action has the id act-1, just like one in the first profile. Both must survive the move
    // to a key made of profile and id.
    ASSERT_EQ(profiles[1].actions.size(), 1u);
    EXPECT_FALSE(profiles[1].actions[0].isEnabled);
    // Looks at the file rather than the loaded objects: no row may still carry the old kind name.
    EXPECT_THAT(column("SELECT DISTINCT kind FROM actions ORDER BY kind"), ElementsAre("keystroke", "text", "volume"));
}

TEST_F(HostDatabaseTest, AVersionFourFileLoadsWithIdsMadeUniquePerProfile)
{
    prepareFolder();
    test::writeVersion4File(filePath().toStdString());
    auto database = openDatabase();

    const std::vector<Profile> profiles = runTask(database->loadProfiles());
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].gridRows, 2);
    EXPECT_EQ(profiles[0].gridColumns, 4);
    std::vector<std::string> ids;
    for (const ActionDefinition &a : profiles[0].actions)
        ids.push_back(a.id + ' ' + a.label);
    // In sort order the rows have the ids a, a and NULL. The first keeps its id, the second gets
    // the suffix -2, and the one without an id is named "action". Labels are joined on to show
    // which row got which id.
    EXPECT_THAT(ids, ElementsAre("a First", "a-2 Second", "action Third"));
    const ActionDefinition &second = profiles[0].actions[1];
    // Links are carried over as they stand. Although this action was itself renamed to a-2, its
    // link still says a, which now means the First action.
    EXPECT_EQ(second.onDoubleTapActionId, "a");
    EXPECT_EQ(second.onSwipeRightActionId, "f");
    EXPECT_EQ(second.imagePath, "/tmp/i.png");
    EXPECT_EQ(second.hapticPattern, HapticPattern::pull);
    EXPECT_FALSE(second.isEnabled);
    EXPECT_EQ(profiles[0].actions[2].hapticPattern, HapticPattern::heavy);
    ASSERT_EQ(profiles[1].actions.size(), 1u);
    // The same id in another profile is no clash, so it gets no suffix.
    EXPECT_EQ(profiles[1].actions[0].id, "a");
    EXPECT_EQ(runTask(database->loadDevices()).at(0).trustLevel, TrustLevel::pending);
}

TEST_F(HostDatabaseTest, AFileOfANewerVersionIsRefusedAndLeftAlone)
{
    prepareFolder();
    test::writeFileOfVersion(filePath().toStdString(), 9);
    // Taken after the writer has closed its connection, so the bytes are final and a later
    // difference can come only from HostDatabase.
    const std::string before = readBytes(filePath());

    HostDatabase database(m_dir.path());
    // Caught by hand because the message is checked too: it has to name both the version found and
    // the file.
    try {
        runTask(database.open());
        ADD_FAILURE() << "a version-9 file was opened";
    } catch (const DatabaseError &error) {
        EXPECT_THAT(error.what(), HasSubstr("version 9"));
        EXPECT_THAT(error.what(), HasSubstr("quillet.db"));
    }
    // A refused open counts as no open, so the object must not go on to serve data from that file.
    EXPECT_THROW(runTask(database.loadProfiles()), DatabaseError);
    EXPECT_EQ(readBytes(filePath()), before);
    // SQLite keeps its rollback journal under this name beside the database. One left here would
    // mean that a write had been started.
    EXPECT_FALSE(QFileInfo::exists(filePath() + QStringLiteral("-journal")));
}

TEST_F(HostDatabaseTest, UnreadableRowsAreSkippedAndLogged)
{
    auto database = openDatabase();
    runTask(database->saveDevice(device("good", TrustLevel::trusted)));
    runTask(database->saveDevice(device("bad", TrustLevel::trusted)));
    runTask(database->saveProfile(
        profile("p", "Deck", {action("a", "A"), action("b", "B"), action("c", "C"), action("d", "D")})));
    runTask(database->saveProfile(profile("broken", "Broken", {action("a", "A")})));
    {
        sqlite::Connection db = rawConnection();
        db.execute("UPDATE devices SET trust_level = 'bogus' WHERE id = 'bad'");
        db.execute("UPDATE actions SET kind = 'laser' WHERE profile_id = 'p' AND id = 'b'");
        // Valid JSON, but an array where an object is needed. The next row is not JSON at all, so
        // both ways a payload can fail are covered.
        db.execute("UPDATE actions SET payload_json = '[1]' WHERE profile_id = 'p' AND id = 'c'");
        db.execute("UPDATE actions SET payload_json = '{oops' WHERE profile_id = 'p' AND id = 'd'");
        // SQLite's INTEGER columns accept text that does not look like a number, so the bad value
        // is stored and shows only when the row is read.
        db.execute("UPDATE profiles SET updated_at = 'yesterday' WHERE id = 'broken'");
    }
    LogCapture log;

    const std::vector<Device> devices = runTask(database->loadDevices());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "good");
    const std::vector<Profile> profiles = runTask(database->loadProfiles());
    // A bad profile row costs the whole profile, including its readable action, whereas a bad
    // action row costs only its own tile.
    ASSERT_EQ(profiles.size(), 1u);
    // Disabled actions are marked "(empty)". A placeholder's number is its place in the list, so b
    // at position 1 becomes empty-slot-1.
    std::vector<std::string> slots;
    for (const ActionDefinition &a : profiles[0].actions)
        slots.push_back(a.id + (a.isEnabled ? "" : " (empty)"));
    // The unreadable tiles leave empty slots, so the others keep their places.
    EXPECT_THAT(slots, ElementsAre("a", "empty-slot-1 (empty)", "empty-slot-2 (empty)", "empty-slot-3 (empty)"));

    const std::vector<std::string> lines = log.lines();
    auto logged = [&lines](const std::string &part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.find(part) != l.npos; });
    };
    // The log has to name the row by its key and say what was wrong, because the row is absent
    // from the result and nothing else would point to it.
    EXPECT_TRUE(logged("[Host] Skipped unreadable device row (id=bad): Unknown TrustLevel \"bogus\""));
    EXPECT_TRUE(logged("action row (profile_id=p, id=b, sort_order=1): Unknown ActionKind \"laser\""));
    EXPECT_TRUE(logged("action row (profile_id=p, id=c, sort_order=2)"));
    EXPECT_TRUE(logged("action row (profile_id=p, id=d, sort_order=3)"));
    EXPECT_TRUE(logged("profile row (id=broken): Column updated_at does not hold an integer"));
    // Nothing was rewritten behind the user's back.
    EXPECT_THAT(column("SELECT kind FROM actions WHERE id = 'b'"), ElementsAre("laser"));
}

TEST_F(HostDatabaseTest, StoredNamesLoadCleanedAndIdsThatCouldPoseAsOthersAreSkipped)
{
    auto database = openDatabase();
    runTask(database->saveDevice(device("good", TrustLevel::trusted)));
    {
        // Rows an earlier build may have written.
        sqlite::Connection db = rawConnection();
        db.execute("UPDATE devices SET name = '" + std::string(100'000, 'n') + "' WHERE id = 'good'");
        // 8203 is a zero-width space and 12644 a Hangul filler. Neither shows on screen, so
        // nothing is left of the name and the fallback is used.
        db.execute("INSERT INTO devices (id, name, trust_level) VALUES ('blank', char(8203, 12644), 'trusted')");
        // 8238 reverses the text direction and 10 is a line feed. Both are taken out of the name,
        // and the visible letters close up to "Pixel".
        db.execute("INSERT INTO devices (id, name, trust_level) VALUES ('ctl', 'Pi' || char(8238) || 'xel' || "
                   "char(10), 'pending')");
        // The zero-width space makes this id look just like legit-1. Names can be cleaned, but
        // cleaning an id could turn it into another device's, so such a row is skipped.
        db.execute("INSERT INTO devices (id, name, trust_level) VALUES ('legit' || char(8203) || '-1', 'Poser', "
                   "'trusted')");
        db.execute("INSERT INTO devices (id, name, trust_level) VALUES ('" + std::string(5000, 'i')
                   + "', 'Long', 'trusted')");
    }
    LogCapture log;
    std::vector<std::pair<std::string, std::string>> loaded;
    for (const Device &d : runTask(database->loadDevices()))
        loaded.emplace_back(d.id, d.name);
    // Names are cut or cleaned and the rows keep their insertion order. The two devices with
    // unacceptable ids are missing.
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, std::string>>{
                          {"good", std::string(kMaxDeviceNameCharacters, 'n')},
                          {"blank", "Unknown device"},
                          {"ctl", "Pixel"},
                      }));
    const std::vector<std::string> lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[Host] Skipped unreadable device row (id=legit\u200B-1): The device id holds characters "
                        "that do not show"),
              lines.end())
        << testing::PrintToString(lines);
    // Two ids count as unreadable: the one with the hidden character and the one of 5000
    // characters.
    EXPECT_EQ(runTask(database->unreadableDeviceIds()).size(), 2u) << "their requests stay refused";
}

TEST_F(HostDatabaseTest, RowsOfANewerBuildOutliveLaterSaves)
{
    {
        auto database = openDatabase();
        runTask(database->saveDevice(device("future", TrustLevel::revoked)));
        runTask(database->saveDevice(device("plain", TrustLevel::trusted)));
        runTask(database->saveProfile(profile("p", "Deck", {action("a", "A"), action("b", "B"), action("c", "C")})));
    }
    {
        sqlite::Connection db = rawConnection();
        db.execute("UPDATE devices SET trust_level = 'quarantined' WHERE id = 'future'");
        db.execute("UPDATE actions SET kind = 'hologram', payload_json = '{\"beam\":1}' WHERE id = 'b'");
    }
    // Works like column() but returns every column of every row, so that a whole row can be
    // compared before and after the saves.
    const auto rowOf = [this](const std::string &sql) {
        sqlite::Connection db = rawConnection();
        sqlite::Statement statement = db.prepare(sql);
        std::vector<std::string> values;
        while (statement.step())
            for (int i = 0; i < statement.columnCount(); ++i)
                values.push_back(statement.columnType(i) == sqlite::ColumnType::null ? "NULL" : statement.text(i));
        return values;
    };
    // Includes the rowid. Had a save deleted b and inserted it again with equal values, the row
    // would probably have got a new rowid, and the comparison would notice.
    const std::string actionRow = "SELECT rowid, * FROM actions WHERE profile_id = 'p' AND id = 'b'";
    const std::string deviceRow = "SELECT rowid, * FROM devices WHERE id = 'future'";
    const auto actionBefore = rowOf(actionRow);
    const auto deviceBefore = rowOf(deviceRow);
    // If a query matched nothing, the empty results before and after would be equal and the later
    // comparison would prove nothing.
    ASSERT_FALSE(actionBefore.empty());
    ASSERT_FALSE(deviceBefore.empty());

    auto database = openDatabase();
    const std::vector<Device> devices = runTask(database->loadDevices());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_THAT(runTask(database->unreadableDeviceIds()), ElementsAre("future"));
    std::vector<Profile> profiles = runTask(database->loadProfiles());
    ASSERT_EQ(profiles.size(), 1u);
    Profile edited = profiles[0];
    ASSERT_EQ(edited.actions.size(), 3u);
    EXPECT_EQ(edited.actions[1].id, "empty-slot-1");
    edited.actions[0].label = "A, edited";
    edited.actions[2].label = "C, edited";
    // The list being saved holds the placeholder in place of b. The save must neither store it as
    // an action nor treat b as deleted because its id is not in the list.
    runTask(database->saveProfile(edited));
    // Saving the one readable device must not clear out the row that the load skipped.
    runTask(database->saveDevice(devices[0]));
    runTask(database->saveProfile(edited)); // a second pass leaves it too

    EXPECT_EQ(rowOf(actionRow), actionBefore);
    EXPECT_EQ(rowOf(deviceRow), deviceBefore);
    EXPECT_THAT(column("SELECT id FROM actions WHERE profile_id = 'p' ORDER BY sort_order"), ElementsAre("a", "b", "c"))
        << "no placeholder row beside the kept one";

    // Read back, the tiles keep their places and the edits stay.
    database.reset();
    database = openDatabase();
    profiles = runTask(database->loadProfiles());
    ASSERT_EQ(profiles.size(), 1u);
    ASSERT_EQ(profiles[0].actions.size(), 3u);
    EXPECT_EQ(profiles[0].actions[0].label, "A, edited");
    EXPECT_EQ(profiles[0].actions[1].id, "empty-slot-1");
    EXPECT_EQ(profiles[0].actions[2].label, "C, edited");

    // Removing the profile removes its unreadable rows too.
    runTask(database->deleteProfile("p"));
    EXPECT_TRUE(rowOf(actionRow).empty());
}

TEST_F(HostDatabaseTest, AFailingSaveLeavesTheProfileAsItWas)
{
    auto database = openDatabase();
    const Profile old = profile("p", "Old", {action("a", "A"), action("b", "B")});
    runTask(database->saveProfile(old));
    // The trigger is stored in the file, so it also acts on the connection HostDatabase already
    // has open. ABORT undoes only the failing statement; earlier changes of the same save go only
    // if the save rolls its transaction back.
    rawConnection().execute("CREATE TRIGGER refuse BEFORE INSERT ON actions WHEN NEW.label = 'boom' "
                            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");

    EXPECT_THROW(
        runTask(database->saveProfile(profile("p", "New", {action("x", "X"), action("y", "Y"), action("z", "boom")}))),
        DatabaseError);
    // The refused action is last in its list, yet the old name and both old actions must be back,
    // with no trace of x or y.
    EXPECT_THAT(runTask(database->loadProfiles()), ElementsAre(old));
    // The connection is usable again afterwards.
    runTask(database->saveProfile(profile("q", "Other", {action("a", "A")})));
    EXPECT_EQ(runTask(database->loadProfiles()).size(), 2u);
}

} // namespace
} // namespace bruneld
