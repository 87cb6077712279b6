#include "infrastructure/persistence/host_database_schema.h"

#include <map>
#include <set>
#include <string_view>

namespace bruneld {

namespace {

constexpr std::string_view createDevices = R"(CREATE TABLE devices (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  trust_level TEXT NOT NULL,
  network_label TEXT NOT NULL DEFAULT '',
  assigned_profile_id TEXT NOT NULL DEFAULT '',
  profile_bundle_json TEXT NOT NULL DEFAULT '',
  profile_bundle_label TEXT NOT NULL DEFAULT '',
  last_seen_at INTEGER,
  paired_at INTEGER,
  secret_hash TEXT NOT NULL DEFAULT ''
))";

constexpr std::string_view createProfiles = R"(CREATE TABLE profiles (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  is_primary INTEGER NOT NULL DEFAULT 0,
  grid_rows INTEGER NOT NULL DEFAULT 3,
  grid_columns INTEGER NOT NULL DEFAULT 5,
  updated_at INTEGER NOT NULL,
  target_process_name TEXT NOT NULL DEFAULT '',
  target_window_title TEXT NOT NULL DEFAULT '',
  focus_before_action INTEGER NOT NULL DEFAULT 1,
  current_page_number INTEGER NOT NULL DEFAULT 0
))";

// Serves both a new file and the rebuild that introduced the composite key.
constexpr std::string_view createActions = R"(CREATE TABLE actions (
  profile_id TEXT NOT NULL,
  id TEXT NOT NULL,
  label TEXT NOT NULL,
  subtitle TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL,
  icon_code_point INTEGER NOT NULL,
  accent_value INTEGER NOT NULL,
  is_enabled INTEGER NOT NULL DEFAULT 1,
  payload_json TEXT NOT NULL DEFAULT '{}',
  sort_order INTEGER NOT NULL DEFAULT 0,
  on_double_tap_id TEXT,
  on_long_press_id TEXT,
  on_swipe_up_id TEXT,
  on_swipe_down_id TEXT,
  on_swipe_left_id TEXT,
  on_swipe_right_id TEXT,
  image_path TEXT,
  rive_path TEXT,
  haptic_pattern TEXT NOT NULL DEFAULT 'press',
  PRIMARY KEY (profile_id, id),
  FOREIGN KEY (profile_id) REFERENCES profiles(id) ON DELETE CASCADE
))";

void createSchema(sqlite::Connection &connection)
{
    connection.execute(createDevices);
    connection.execute(createProfiles);
    connection.execute(createActions);
}

// Earlier files could hold one action id several times within a profile (and NULL ids); the
// composite key needs them unique, so repeats get "-2", "-3", ... in sort order.
void rebuildActionsWithCompositeKey(sqlite::Connection &connection)
{
    connection.execute("ALTER TABLE actions RENAME TO actions_legacy");
    connection.execute(createActions);

    // Copying through SELECT keeps every other value exactly as stored, whatever its type.
    sqlite::Statement insert = connection.prepare(
        "INSERT INTO actions (profile_id, id, label, subtitle, kind, icon_code_point, accent_value, "
        "is_enabled, payload_json, sort_order, on_double_tap_id, on_long_press_id, on_swipe_up_id, "
        "on_swipe_down_id, on_swipe_left_id, on_swipe_right_id, image_path, rive_path, haptic_pattern) "
        "SELECT ?, ?, label, subtitle, kind, icon_code_point, accent_value, is_enabled, payload_json, "
        "sort_order, on_double_tap_id, on_long_press_id, on_swipe_up_id, on_swipe_down_id, "
        "on_swipe_left_id, on_swipe_right_id, image_path, rive_path, haptic_pattern "
        "FROM actions_legacy WHERE rowid = ?");
    sqlite::Statement rows =
        connection.prepare("SELECT rowid, profile_id, id FROM actions_legacy ORDER BY profile_id, sort_order, rowid");

    std::map<std::string, std::set<std::string>> idsByProfile;
    while (rows.step()) {
        const std::int64_t rowid = rows.integer(0);
        if (rows.columnType(1) != sqlite::ColumnType::text)
            throw DatabaseError("An action row (rowid " + std::to_string(rowid) + ") has no profile id");
        const std::string profileId = rows.text(1);
        const std::string baseId = rows.columnType(2) == sqlite::ColumnType::null ? "action" : rows.text(2);

        std::set<std::string> &taken = idsByProfile[profileId];
        std::string id = baseId;
        for (int suffix = 2; taken.count(id) != 0; ++suffix)
            id = baseId + '-' + std::to_string(suffix);
        taken.insert(id);

        insert.reset();
        insert.bindAll(profileId, id, rowid).run();
    }
    connection.execute("DROP TABLE actions_legacy");
}

void upgradeSchema(sqlite::Connection &connection, int oldVersion)
{
    if (oldVersion < 2) {
        connection.execute("ALTER TABLE profiles ADD COLUMN grid_rows INTEGER NOT NULL DEFAULT 3");
        connection.execute("ALTER TABLE profiles ADD COLUMN grid_columns INTEGER NOT NULL DEFAULT 5");
    }
    if (oldVersion < 3) {
        for (std::string_view column : {"on_long_press_id TEXT", "on_swipe_up_id TEXT", "on_swipe_down_id TEXT",
                                        "on_swipe_left_id TEXT", "on_swipe_right_id TEXT", "image_path TEXT",
                                        "rive_path TEXT", "haptic_pattern TEXT NOT NULL DEFAULT 'press'"})
            connection.execute("ALTER TABLE actions ADD COLUMN " + std::string(column));
    }
    if (oldVersion < 4)
        connection.execute("ALTER TABLE actions ADD COLUMN on_double_tap_id TEXT");
    if (oldVersion < 5)
        rebuildActionsWithCompositeKey(connection);
    if (oldVersion < 6) {
        connection.execute("ALTER TABLE devices ADD COLUMN assigned_profile_id TEXT NOT NULL DEFAULT ''");
        connection.execute("ALTER TABLE devices ADD COLUMN profile_bundle_json TEXT NOT NULL DEFAULT ''");
        connection.execute("ALTER TABLE devices ADD COLUMN profile_bundle_label TEXT NOT NULL DEFAULT ''");
    }
    if (oldVersion < 7) {
        // Defaults are those of a new Profile record: no target window, focus first, page 0.
        connection.execute("ALTER TABLE profiles ADD COLUMN target_process_name TEXT NOT NULL DEFAULT ''");
        connection.execute("ALTER TABLE profiles ADD COLUMN target_window_title TEXT NOT NULL DEFAULT ''");
        connection.execute("ALTER TABLE profiles ADD COLUMN focus_before_action INTEGER NOT NULL DEFAULT 1");
        connection.execute("ALTER TABLE profiles ADD COLUMN current_page_number INTEGER NOT NULL DEFAULT 0");
        connection.execute("ALTER TABLE devices ADD COLUMN secret_hash TEXT NOT NULL DEFAULT ''");
    }
    if (oldVersion < 8) {
        // Earlier programs stored a pair request while it waited for the user; one left from a
        // run that ended is forgotten here, once. From this version on, a pending row is a
        // device that came with an imported workspace and stays until the user removes it.
        connection.execute("DELETE FROM devices WHERE trust_level = 'pending' AND network_label = '' "
                           "AND assigned_profile_id = '' AND profile_bundle_json = '' AND profile_bundle_label = '' "
                           "AND last_seen_at IS NULL AND paired_at IS NULL");
    }
}

} // namespace

void prepareHostSchema(sqlite::Connection &connection, const std::string &fileName)
{
    sqlite::Transaction transaction(connection);
    const int version = connection.userVersion();
    if (version == hostSchemaVersion) {
        transaction.commit();
        return;
    }
    // Stamping a newer file down would let this program write rows that the newer one
    // misreads; the rollback leaves the file byte for byte as it was.
    if (version > hostSchemaVersion)
        throw DatabaseError("The database " + fileName + " has schema version " + std::to_string(version)
                                + ", newer than this program's version " + std::to_string(hostSchemaVersion)
                                + "; it was left unchanged. Use a newer version of the program.",
                            0, true);
    if (version < 0)
        throw DatabaseError("The database " + fileName + " has an unknown schema version " + std::to_string(version)
                            + "; it was left unchanged.");

    if (version == 0)
        createSchema(connection);
    else
        upgradeSchema(connection, version);
    connection.setUserVersion(hostSchemaVersion);
    transaction.commit();
}

} // namespace bruneld
