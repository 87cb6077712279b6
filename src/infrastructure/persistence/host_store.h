#pragma once

// The host database's statements and row mapping on one open connection. Blocking; called
// only on the database worker thread (HostDatabase is the asynchronous face of it).

#include "domain/device.h"
#include "domain/profile.h"
#include "infrastructure/persistence/sqlite.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bruneld {

class HostStore final
{
public:
    // Takes a connection whose schema prepareHostSchema has brought up to date.
    explicit HostStore(sqlite::Connection connection) : m_connection(std::move(connection)) {}

    // Each save and delete is one transaction: a failing statement or a crash leaves the
    // record wholly as it was. Throw DatabaseError.
    void saveDevice(const Device &device);
    void saveProfile(const Profile &profile);
    void deleteDevice(const std::string &id);
    void deleteProfile(const std::string &id);

    // Rows that cannot be read (written by a newer build, say) are logged with their ids and
    // skipped, and stay in the file as they are: an unreadable action row leaves an empty slot
    // so the other tiles keep their places, and later saves of its profile keep the row (and
    // write no row for that slot while it still holds the placeholder). Throw DatabaseError
    // when the tables themselves cannot be read.
    std::vector<Device> loadDevices();
    std::vector<Profile> loadProfiles();
    // The ids of the device rows the last loadDevices skipped.
    const std::vector<std::string> &unreadableDeviceIds() const { return m_unreadableDeviceIds; }

    // For a fresh connection on the same file: the old one goes first (see Connection::close);
    // what was learnt at load (the kept rows) stays.
    void closeConnection() { m_connection.close(); }
    void replaceConnection(sqlite::Connection connection) { m_connection = std::move(connection); }

private:
    // An action row of a profile that could not be read at load.
    struct KeptRow
    {
        std::int64_t rowid = 0;
        std::string id;       // as stored, for a clash with a newly written action
        std::size_t slot = 0; // the index of the placeholder standing for it
    };

    void writeProfile(const Profile &profile);

    sqlite::Connection m_connection;
    std::vector<std::string> m_unreadableDeviceIds;
    std::map<std::string, std::vector<KeptRow>> m_keptActionRows; // by profile id
};

} // namespace bruneld
