/*
 * Checks how a host database file is brought to schema version 8, or refused. The tests put a file
 * into a starting state (new, version 1, 4 or 7, current, too new, broken or no database at all),
 * run prepareHostSchema on an open connection and then look at the outcome. Successful upgrades
 * are read back through SQL as lines of text, so one comparison covers many columns. Where nothing
 * may change, the raw bytes of the file are compared, taken before the connection opens and again
 * after its scope has closed it.
 */
#include "infrastructure/persistence/host_database_schema.h"

#include "infrastructure/persistence/legacy_database_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace bruneld {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Raw bytes show a write even when the rows read the same afterwards. Binary mode keeps line end
// translation out of the comparison.
std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "name type notnull default pk" per column, in table order.
std::vector<std::string> layoutOf(sqlite::Connection &db, const std::string &table)
{
    sqlite::Statement info =
        db.prepare("SELECT name, type, \"notnull\", ifnull(dflt_value, '-'), pk FROM pragma_table_info(?)");
    info.bindAll(table);
    std::vector<std::string> columns;
    while (info.step())
        columns.push_back(info.text(0) + ' ' + info.text(1) + ' ' + info.text(2) + ' ' + info.text(3) + ' '
                          + info.text(4));
    return columns;
}

// Works on its own copy, so two layouts can be compared without regard to column order.
std::vector<std::string> sorted(std::vector<std::string> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// Gives the first result column of each row. NULL becomes the word NULL, which keeps it apart from
// an empty text.
std::vector<std::string> column(sqlite::Connection &db, const std::string &sql)
{
    sqlite::Statement statement = db.prepare(sql);
    std::vector<std::string> values;
    while (statement.step())
        values.push_back(statement.columnType(0) == sqlite::ColumnType::null ? "NULL" : statement.text(0));
    return values;
}

// GoogleTest builds a new fixture for each test, so file names can't collide between tests.
class HostDatabaseSchema : public ::testing::Test
{
protected:
    std::string pathOf(const std::string &name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // Removes the folder when the fixture goes, after the connections local to the test body have
    // closed.
    QTemporaryDir m_dir;
};

TEST_F(HostDatabaseSchema, NewFileGetsTheThreeTablesAtTheCurrentVersion)
{
    sqlite::Connection db = sqlite::Connection::open(pathOf("new.db"));
    prepareHostSchema(db, "new.db");

    EXPECT_EQ(db.userVersion(), 8);
    // Rowid order is the order of creation here, and the type filter leaves out the indexes SQLite
    // adds for text keys.
    EXPECT_THAT(column(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
                ElementsAre("devices", "profiles", "actions"));
    EXPECT_THAT(layoutOf(db, "devices"),
                ElementsAre("id TEXT 0 - 1", "name TEXT 1 - 0", "trust_level TEXT 1 - 0", "network_label TEXT 1 '' 0",
                            "assigned_profile_id TEXT 1 '' 0", "profile_bundle_json TEXT 1 '' 0",
                            "profile_bundle_label TEXT 1 '' 0", "last_seen_at INTEGER 0 - 0", "paired_at INTEGER 0 - 0",
                            "secret_hash TEXT 1 '' 0"));
    EXPECT_THAT(layoutOf(db, "profiles"),
                ElementsAre("id TEXT 0 - 1", "name TEXT 1 - 0", "is_primary INTEGER 1 0 0", "grid_rows INTEGER 1 3 0",
                            "grid_columns INTEGER 1 5 0", "updated_at INTEGER 1 - 0", "target_process_name TEXT 1 '' 0",
                            "target_window_title TEXT 1 '' 0", "focus_before_action INTEGER 1 1 0",
                            "current_page_number INTEGER 1 0 0"));
    // The key is profile_id then id (pk 1 and 2), so two profiles can each have an action with the
    // same id.
    EXPECT_THAT(layoutOf(db, "actions"),
                ElementsAre("profile_id TEXT 1 - 1", "id TEXT 1 - 2", "label TEXT 1 - 0", "subtitle TEXT 1 '' 0",
                            "kind TEXT 1 - 0", "icon_code_point INTEGER 1 - 0", "accent_value INTEGER 1 - 0",
                            "is_enabled INTEGER 1 1 0", "payload_json TEXT 1 '{}' 0", "sort_order INTEGER 1 0 0",
                            "on_double_tap_id TEXT 0 - 0", "on_long_press_id TEXT 0 - 0", "on_swipe_up_id TEXT 0 - 0",
                            "on_swipe_down_id TEXT 0 - 0", "on_swipe_left_id TEXT 0 - 0",
                            "on_swipe_right_id TEXT 0 - 0", "image_path TEXT 0 - 0", "rive_path TEXT 0 - 0",
                            "haptic_pattern TEXT 1 'press' 0"));
    // With foreign keys enforced, deleting a profile deletes its actions too.
    EXPECT_THAT(column(db, "SELECT \"table\" || '.' || \"from\" || '->' || \"to\" || ' ' || on_delete "
                           "FROM pragma_foreign_key_list('actions')"),
                ElementsAre("profiles.profile_id->id CASCADE"));
}

TEST_F(HostDatabaseSchema, UpgradedFilesHaveTheColumnsOfANewFile)
{
    // A private in-memory database serves as the model, so the upgraded files are held to what a
    // new file really gets and not to a second written list.
    sqlite::Connection fresh = sqlite::Connection::open(":memory:");
    prepareHostSchema(fresh, "fresh");

    const struct
    {
        const char *name;
        void (*write)(const std::string &);
    } rows[] = {{"version 1", test::writeVersion1File}, {"version 4", test::writeVersion4File}};
    for (const auto &row : rows) {
        const std::string path = pathOf(std::string(row.name) + ".db");
        row.write(path);
        sqlite::Connection db = sqlite::Connection::open(path);
        prepareHostSchema(db, path);
        EXPECT_EQ(db.userVersion(), 8) << row.name;
        for (const char *table : {"devices", "profiles", "actions"})
            EXPECT_EQ(sorted(layoutOf(db, table)), sorted(layoutOf(fresh, table))) << row.name << ' ' << table;
        // No table of this name may stay behind once the upgrade is done.
        EXPECT_THAT(column(db, "SELECT name FROM sqlite_master WHERE name = 'actions_legacy'"), ::testing::IsEmpty());
    }
}

TEST_F(HostDatabaseSchema, VersionOneRowsTakeTheDefaultsOfEveryLaterColumn)
{
    const std::string path = pathOf("v1.db");
    test::writeVersion1File(path);
    sqlite::Connection db = sqlite::Connection::open(path);
    prepareHostSchema(db, path);

    // In SQLite a NULL operand makes the whole || expression NULL, so a full line also proves that
    // none of these columns is NULL. 3x5 are the grid defaults of a new file.
    EXPECT_THAT(column(db, "SELECT id || ' ' || grid_rows || 'x' || grid_columns || ' [' || target_process_name || "
                           "'][' || target_window_title || '] focus ' || focus_before_action || ' page ' || "
                           "current_page_number FROM profiles ORDER BY id"),
                ElementsAre("prof-1 3x5 [][] focus 1 page 0", "prof-2 3x5 [][] focus 1 page 0"));
    EXPECT_THAT(column(db, "SELECT id || ' [' || assigned_profile_id || '][' || profile_bundle_json || '][' || "
                           "profile_bundle_label || '][' || secret_hash || ']' FROM devices ORDER BY id"),
                ElementsAre("dev-1 [][][][]", "dev-2 [][][][]"));
    // These four columns may be NULL, so quote() turns each into the text NULL instead of letting
    // it wipe out the line.
    EXPECT_THAT(column(db, "SELECT profile_id || '/' || id || ' ' || haptic_pattern || ' ' || "
                           "quote(on_double_tap_id) || quote(on_long_press_id) || quote(image_path) || "
                           "quote(rive_path) FROM actions ORDER BY profile_id, sort_order"),
                ElementsAre("prof-1/act-1 press NULLNULLNULLNULL", "prof-1/act-2 press NULLNULLNULLNULL",
                            "prof-2/act-1 press NULLNULLNULLNULL"));
}

TEST_F(HostDatabaseSchema, VersionFourRebuildKeepsEveryValueAndMakesIdsUniquePerProfile)
{
    const std::string path = pathOf("v4.db");
    test::writeVersion4File(path);
    sqlite::Connection db = sqlite::Connection::open(path);
    prepareHostSchema(db, path);

    // Ids are made unique within a profile only: p1 ends up with a and a-2, while the a of p2
    // keeps its name. An action without an id becomes "action".
    EXPECT_THAT(column(db, "SELECT profile_id || '/' || id || ' ' || label || ' ' || sort_order || ' ' || "
                           "haptic_pattern || ' ' || payload_json FROM actions ORDER BY profile_id, sort_order"),
                ElementsAre("p1/a First 0 none {\"text\":\"hi\"}", "p1/a-2 Second 1 pull {}",
                            "p1/action Third 2 heavy {\"command\":\"ls\"}", "p2/a Other first 0 press {}"));
    // The row is found by its label because the rebuild may change ids. Each gesture column holds
    // another letter, so swapped columns would show as a changed order in abcdef. The 0 after sub
    // is is_enabled, which differs from its default of 1 and so must have been copied.
    EXPECT_THAT(column(db, "SELECT subtitle || is_enabled || on_double_tap_id || on_long_press_id || on_swipe_up_id "
                           "|| on_swipe_down_id || on_swipe_left_id || on_swipe_right_id || ' ' || image_path || ' ' "
                           "|| rive_path || ' ' || kind || icon_code_point || '/' || accent_value "
                           "FROM actions WHERE label = 'Second'"),
                ElementsAre("sub0abcdef /tmp/i.png r.riv media2/20"));
}

TEST_F(HostDatabaseSchema, RebuildNumbersRepeatedIdsInSortOrder)
{
    // A suffix already in use is skipped. For "a-2 a a" the first two ids stay as they are; the
    // third can be neither a nor a-2 and becomes a-3. A null id counts as "action" and is numbered
    // in the same way.
    const struct
    {
        const char *name;
        std::vector<std::optional<std::string>> ids; // in sort order
        std::vector<std::string> expected;
    } rows[] = {
        {"a a a", {"a", "a", "a"}, {"a", "a-2", "a-3"}},
        {"a-2 a a", {"a-2", "a", "a"}, {"a-2", "a", "a-3"}},
        {"null null", {std::nullopt, std::nullopt}, {"action", "action-2"}},
        {"action null", {"action", std::nullopt}, {"action", "action-2"}},
        {"distinct", {"x", "y"}, {"x", "y"}},
    };
    int fileNumber = 0;
    for (const auto &row : rows) {
        const std::string path = pathOf("ids" + std::to_string(++fileNumber) + ".db");
        test::writeVersion4File(path);
        {
            sqlite::Connection db = sqlite::Connection::open(path);
            // Clears the sample's actions so that only the ids of this row are numbered.
            db.execute("DELETE FROM actions");
            sqlite::Statement insert = db.prepare("INSERT INTO actions (id, profile_id, label, kind, "
                                                  "icon_code_point, accent_value, sort_order) "
                                                  "VALUES (?, 'p1', 'x', 'text', 0, 0, ?)");
            // Inserted backwards so that rowid order differs from sort order.
            for (std::size_t i = row.ids.size(); i-- > 0;) {
                // SQLite needs a statement reset before it is bound again. The index counts down
                // to 0 and doubles as the sort order, so three ids are inserted with 2, 1 and 0.
                insert.reset();
                insert.bindAll(row.ids[i], static_cast<std::int64_t>(i)).run();
            }
        }
        sqlite::Connection db = sqlite::Connection::open(path);
        prepareHostSchema(db, path);
        EXPECT_EQ(column(db, "SELECT id FROM actions ORDER BY sort_order"), row.expected) << row.name;
    }
}

// Version 7 stored a pair request while it waited; such a row is forgotten once on upgrade,
// and a pending row with anything the user or an import set is kept.
TEST_F(HostDatabaseSchema, AnUpgradeForgetsOnlyTheBareRequestsOfEarlierRuns)
{
    const std::string path = pathOf("v7.db");
    {
        sqlite::Connection db = sqlite::Connection::open(path);
        prepareHostSchema(db, path); // version 7 had these very tables
        // Setting the number back makes the next prepareHostSchema run the step from 7 to 8.
        db.setUserVersion(7);
        // Apart from its id, each later row differs from 'request' in exactly one column. If the
        // upgrade stopped looking at one of them, the row named after it would be missing below.
        // The text {} counts as set because it isn't empty.
        db.execute("INSERT INTO devices (id, name, trust_level, network_label, assigned_profile_id, "
                   "profile_bundle_json, profile_bundle_label, last_seen_at, paired_at) VALUES "
                   "('request', 'Phone', 'pending', '', '', '', '', NULL, NULL), "
                   "('trusted', 'Phone', 'trusted', '', '', '', '', NULL, NULL), "
                   "('revoked', 'Phone', 'revoked', '', '', '', '', NULL, NULL), "
                   "('network', 'Phone', 'pending', 'Wi-Fi', '', '', '', NULL, NULL), "
                   "('assigned', 'Phone', 'pending', '', 'prof-1', '', '', NULL, NULL), "
                   "('own-set', 'Phone', 'pending', '', '', '{}', '', NULL, NULL), "
                   "('set-label', 'Phone', 'pending', '', '', '', 'Set', NULL, NULL), "
                   "('seen', 'Phone', 'pending', '', '', '', '', 1, NULL), "
                   "('paired', 'Phone', 'pending', '', '', '', '', NULL, 1)");
    }
    sqlite::Connection db = sqlite::Connection::open(path);
    prepareHostSchema(db, path);
    EXPECT_EQ(db.userVersion(), 8);
    EXPECT_THAT(column(db, "SELECT id FROM devices ORDER BY rowid"),
                ElementsAre("trusted", "revoked", "network", "assigned", "own-set", "set-label", "seen", "paired"));

    // At the current version a bare pending row is an imported device: it stays.
    db.execute("INSERT INTO devices (id, name, trust_level) VALUES ('imported', 'Tablet', 'pending')");
    // This row is as bare as 'request' was, but the file is already at version 8, so the clean-up
    // doesn't run again.
    prepareHostSchema(db, path);
    EXPECT_THAT(column(db, "SELECT id FROM devices WHERE id = 'imported'"), ElementsAre("imported"));
}

TEST_F(HostDatabaseSchema, RefusesANewerOrUnknownVersionAndLeavesTheFileAsItWas)
{
    // One above the current version, far above it, and a negative number, which SQLite's signed
    // user version can hold.
    for (const int version : {9, 100, -1}) {
        const std::string path = pathOf("future" + std::to_string(version) + ".db");
        test::writeFileOfVersion(path, version);
        const std::string before = readBytes(path);
        {
            sqlite::Connection db = sqlite::Connection::open(path);
            // Caught by hand because the message is checked too, not just the type.
            try {
                // The name given here differs from the real file name, such as future9.db, so the
                // message must take it from this argument.
                prepareHostSchema(db, "future.db");
                ADD_FAILURE() << "version " << version << " was accepted";
            } catch (const DatabaseError &error) {
                EXPECT_THAT(error.what(), HasSubstr("future.db")) << version;
                EXPECT_THAT(error.what(), HasSubstr("version " + std::to_string(version))) << version;
                EXPECT_THAT(error.what(), HasSubstr("left unchanged")) << version;
            }
            EXPECT_EQ(db.userVersion(), version);
            // A refusal must not leave a transaction open on the caller's connection.
            EXPECT_FALSE(db.inTransaction());
        }
        EXPECT_EQ(readBytes(path), before) << version;
        // SQLite keeps a rollback journal beside the file during a write; one left over would
        // point to an unfinished change.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << version;
    }
}

TEST_F(HostDatabaseSchema, AFailingStepRollsEverythingBack)
{
    const std::string path = pathOf("broken.db");
    test::writeVersion4File(path);
    {
        sqlite::Connection db = sqlite::Connection::open(path);
        // Version 4 accepts an action without a profile, but the current table declares profile_id
        // NOT NULL, so the upgrade fails on this row.
        db.execute("INSERT INTO actions (id, profile_id, label, kind, icon_code_point, accent_value) "
                   "VALUES ('z', NULL, 'orphan', 'text', 0, 0)");
    }
    const std::string before = readBytes(path);
    {
        sqlite::Connection db = sqlite::Connection::open(path);
        EXPECT_THROW(prepareHostSchema(db, path), DatabaseError);
        // SQLite keeps the user version in the file header and rolls it back with the rest, so the
        // file still counts as version 4 and can be upgraded later.
        EXPECT_EQ(db.userVersion(), 4);
    }
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(HostDatabaseSchema, ACurrentFileIsNotTouched)
{
    const std::string path = pathOf("current.db");
    {
        sqlite::Connection db = sqlite::Connection::open(path);
        prepareHostSchema(db, path);
    }
    // Read once the first connection has closed. A later write would show even without a changed
    // row, as SQLite also counts changes in the file header.
    const std::string before = readBytes(path);
    {
        sqlite::Connection db = sqlite::Connection::open(path);
        prepareHostSchema(db, path);
    }
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(HostDatabaseSchema, NotADatabaseFailsWithAnError)
{
    const std::string path = pathOf("garbage.db");
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // they are read. The file must not be empty, since SQLite takes an empty file for a new
    // database.
    std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
    const std::string before = readBytes(path);
    {
        // Opening must succeed: SQLite reads the header only on first use, so the error belongs to
        // prepareHostSchema.
        sqlite::Connection db = sqlite::Connection::open(path);
        EXPECT_THROW(prepareHostSchema(db, path), DatabaseError);
    }
    EXPECT_EQ(readBytes(path), before);
}

} // namespace
} // namespace bruneld
