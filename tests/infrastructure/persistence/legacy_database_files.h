#pragma once

// Database files as earlier versions of the host wrote them, built with those versions' own
// table definitions, for the upgrade tests.

#include "infrastructure/persistence/sqlite.h"

#include <string>

namespace bruneld::test {

// Version 1: no grid size, no gesture links, images, animations or haptics, action ids not
// unique within a profile, devices without profile sets.
inline void writeVersion1File(const std::string &path)
{
    sqlite::Connection db = sqlite::Connection::open(path);
    db.execute("CREATE TABLE devices (id TEXT PRIMARY KEY, name TEXT NOT NULL, trust_level TEXT NOT NULL, "
               "network_label TEXT NOT NULL DEFAULT '', last_seen_at INTEGER, paired_at INTEGER)");
    db.execute("CREATE TABLE profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
               "is_primary INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL)");
    db.execute("CREATE TABLE actions (id TEXT, profile_id TEXT, label TEXT NOT NULL, "
               "subtitle TEXT NOT NULL DEFAULT '', kind TEXT NOT NULL, icon_code_point INTEGER NOT NULL, "
               "accent_value INTEGER NOT NULL, is_enabled INTEGER NOT NULL DEFAULT 1, "
               "payload_json TEXT NOT NULL DEFAULT '{}', sort_order INTEGER NOT NULL DEFAULT 0)");
    db.execute("INSERT INTO devices VALUES ('dev-1', 'Pixel', 'trusted', 'Wi-Fi', 1700000000123, 1690000000456)");
    db.execute("INSERT INTO devices (id, name, trust_level) VALUES ('dev-2', 'Old phone', 'revoked')");
    db.execute("INSERT INTO profiles VALUES ('prof-1', 'Work', 1, 1700000001000)");
    db.execute("INSERT INTO profiles VALUES ('prof-2', 'Games', 0, 1700000002000)");
    db.execute("INSERT INTO actions VALUES ('act-1', 'prof-1', 'Copy', 'Ctrl+C', 'keystroke', 57677, 4279523033, "
               "1, '{\"keys\":\"ctrl+c\"}', 0)");
    db.execute("INSERT INTO actions VALUES ('act-2', 'prof-1', 'Volume knob', '', 'volumeKnob', 57424, "
               "4278190080, 1, '{\"tapValue\":\"down\",\"stepSize\":3}', 1)");
    db.execute("INSERT INTO actions VALUES ('act-1', 'prof-2', 'Jump', '', 'text', 1, 2, 0, '{}', 0)");
    db.setUserVersion(1);
}

// Version 4: every column but the profile sets, still without the composite key, so one
// profile can hold an id twice (and a NULL id).
inline void writeVersion4File(const std::string &path)
{
    sqlite::Connection db = sqlite::Connection::open(path);
    db.execute("CREATE TABLE devices (id TEXT PRIMARY KEY, name TEXT NOT NULL, trust_level TEXT NOT NULL, "
               "network_label TEXT NOT NULL DEFAULT '', last_seen_at INTEGER, paired_at INTEGER)");
    db.execute("CREATE TABLE profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
               "is_primary INTEGER NOT NULL DEFAULT 0, grid_rows INTEGER NOT NULL DEFAULT 3, "
               "grid_columns INTEGER NOT NULL DEFAULT 5, updated_at INTEGER NOT NULL)");
    db.execute("CREATE TABLE actions (id TEXT, profile_id TEXT, label TEXT NOT NULL, "
               "subtitle TEXT NOT NULL DEFAULT '', kind TEXT NOT NULL, icon_code_point INTEGER NOT NULL, "
               "accent_value INTEGER NOT NULL, is_enabled INTEGER NOT NULL DEFAULT 1, "
               "payload_json TEXT NOT NULL DEFAULT '{}', sort_order INTEGER NOT NULL DEFAULT 0, "
               "on_long_press_id TEXT, on_swipe_up_id TEXT, on_swipe_down_id TEXT, on_swipe_left_id TEXT, "
               "on_swipe_right_id TEXT, image_path TEXT, rive_path TEXT, "
               "haptic_pattern TEXT NOT NULL DEFAULT 'press', on_double_tap_id TEXT)");
    db.execute("INSERT INTO devices VALUES ('dev-1', 'Pixel', 'pending', '', NULL, 1690000000456)");
    db.execute("INSERT INTO profiles VALUES ('p1', 'Deck', 0, 2, 4, 1700000003000)");
    db.execute("INSERT INTO profiles VALUES ('p2', 'Other', 1, 3, 5, 1700000004000)");
    // Inserted out of sort order: the rebuild follows sort_order, not insertion order.
    db.execute("INSERT INTO actions (id, profile_id, label, kind, icon_code_point, accent_value, sort_order, "
               "payload_json, haptic_pattern) VALUES "
               "(NULL, 'p1', 'Third', 'shell', 3, 30, 2, '{\"command\":\"ls\"}', 'heavy'), "
               "('a', 'p1', 'First', 'text', 1, 10, 0, '{\"text\":\"hi\"}', 'none'), "
               "('a', 'p1', 'Second', 'media', 2, 20, 1, '{}', 'pull'), "
               "('a', 'p2', 'Other first', 'text', 4, 40, 0, '{}', 'press')");
    db.execute("UPDATE actions SET on_double_tap_id = 'a', on_long_press_id = 'b', on_swipe_up_id = 'c', "
               "on_swipe_down_id = 'd', on_swipe_left_id = 'e', on_swipe_right_id = 'f', "
               "image_path = '/tmp/i.png', rive_path = 'r.riv', subtitle = 'sub', is_enabled = 0 "
               "WHERE label = 'Second'");
    db.setUserVersion(4);
}

// A file of a later program: its own tables, its own version.
inline void writeFileOfVersion(const std::string &path, int version)
{
    sqlite::Connection db = sqlite::Connection::open(path);
    db.execute("CREATE TABLE future_things (id TEXT PRIMARY KEY, payload BLOB)");
    db.execute("INSERT INTO future_things VALUES ('x', x'00ff')");
    db.setUserVersion(version);
}

} // namespace bruneld::test
