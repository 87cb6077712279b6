#pragma once

// The host database's statements and row mapping on one open connection. Blocking; called
// only on the database worker thread (HostDatabase is the asynchronous face of it).

#include "domain/device.h"
#include "domain/profile.h"
#include "infrastructure/persistence/sqlite.h"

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

    // Rows that cannot be read are logged with their ids and skipped; an unreadable action row
    // leaves an empty slot so the other tiles keep their places. Throw DatabaseError when the
    // tables themselves cannot be read.
    std::vector<Device> loadDevices();
    std::vector<Profile> loadProfiles();

    sqlite::Connection &connection() { return m_connection; }

private:
    void writeProfile(const Profile &profile);

    sqlite::Connection m_connection;
};

} // namespace bruneld
