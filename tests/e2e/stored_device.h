#pragma once

// The host's device rows as its database file holds them on disk (the host keeps it open in
// WAL mode), for process tests that check what was stored.

#include <QDirIterator>
#include <QString>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bruneld::test {

struct StoredDevice
{
    std::string id;
    std::string trustLevel;
    bool seen = false; // last_seen_at is set: the host marked the device as gone
    std::string secretHash;
    bool paired = false; // paired_at is set
};

// The host's database file, wherever under `root` the host keeps it; "" before it exists.
inline std::string hostDatabaseFile(const QString &root)
{
    QDirIterator files(root, {QStringLiteral("quillet.db")}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next().toStdString() : std::string();
}

// Every stored device, in the table's order; none when the file cannot be read.
inline std::vector<StoredDevice> storedDevices(const std::string &file)
{
    sqlite3 *db = nullptr;
    std::vector<StoredDevice> result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id, trust_level, last_seen_at, secret_hash, paired_at FROM devices", -1,
                               &statement, nullptr)
            == SQLITE_OK) {
            const auto text = [&](int column) {
                const auto *value = sqlite3_column_text(statement, column);
                return value ? std::string(reinterpret_cast<const char *>(value)) : std::string();
            };
            while (sqlite3_step(statement) == SQLITE_ROW)
                result.push_back(StoredDevice{.id = text(0),
                                              .trustLevel = text(1),
                                              .seen = sqlite3_column_type(statement, 2) != SQLITE_NULL,
                                              .secretHash = text(3),
                                              .paired = sqlite3_column_type(statement, 4) != SQLITE_NULL});
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

inline std::optional<StoredDevice> storedDevice(const std::string &file, const std::string &id)
{
    for (StoredDevice &device : storedDevices(file))
        if (device.id == id)
            return std::move(device);
    return std::nullopt;
}

} // namespace bruneld::test
