#pragma once

// The host database's tables and their version steps. The version lives in the file's
// user_version: 0 is a new file, 1 to 7 are the earlier layouts, 8 is the current one.

#include "infrastructure/persistence/sqlite.h"

#include <string>

namespace bruneld {

inline constexpr int hostSchemaVersion = 8;

// Creates or upgrades the tables of an open file to hostSchemaVersion, all inside one
// transaction. Throws DatabaseError, leaving the file as it was, when a step fails or when the
// file comes from a newer program (fileName names the file in that message).
void prepareHostSchema(sqlite::Connection &connection, const std::string &fileName);

} // namespace bruneld
