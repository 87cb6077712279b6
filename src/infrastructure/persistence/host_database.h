#pragma once

// The host's store of paired devices and of profiles with their actions: the SQLite file
// "quillet/quillet.db" in the per-user application data folder.
//
// "quillet" in stored names (this file and folder, app-icons, "quillet-workspace.json", the
// "Quillet" receive folder) is the stored formats' own name, older than the product's: files
// already on users' disks and shared between machines are found by it, so it stays.
//
// Every call runs on one background thread of its own, in the order the calls are made; the
// returned tasks start at once and resume the awaiting coroutine on its own (the GUI) thread.
// Failures arrive as DatabaseError when the task is awaited. After a write fault (read-only
// folder, full disk, I/O error) the next call opens the file again, so a folder that can be
// written again is written without a restart.

#include "domain/device.h"
#include "domain/profile.h"
#include "infrastructure/persistence/sqlite.h"
#include "shared/serial_worker.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <string>
#include <vector>

namespace bruneld {

class HostStore;

class HostDatabase final
{
public:
    // appDataFolder: the per-user application data folder that holds "quillet"; empty means the
    // platform's (QStandardPaths::AppDataLocation). Tests pass a temporary folder.
    explicit HostDatabase(QString appDataFolder = {});
    // Runs the calls already made, then closes the file.
    ~HostDatabase();
    HostDatabase(const HostDatabase &) = delete;
    HostDatabase &operator=(const HostDatabase &) = delete;

    // Creates the folder and the file when missing and brings its tables to the current
    // version in one transaction. Refuses, leaving the file untouched, a file written by a newer
    // version of the program. Called once; every other call needs it to have succeeded.
    QCoro::Task<> open();

    QCoro::Task<std::vector<Device>> loadDevices();
    // The ids of the device rows the last loadDevices could not read; they stay in the file.
    QCoro::Task<std::vector<std::string>> unreadableDeviceIds();
    // Each profile with its actions in slot order. A profile holding the earlier volume-knob
    // kind is stored again, converted, before this returns.
    QCoro::Task<std::vector<Profile>> loadProfiles();

    // Replaces the stored device with the same id.
    QCoro::Task<> saveDevice(Device device);
    // Replaces the stored profile with the same id together with all its actions.
    QCoro::Task<> saveProfile(Profile profile);
    QCoro::Task<> deleteDevice(std::string id);
    // Deletes the profile and all its actions.
    QCoro::Task<> deleteProfile(std::string id);

    // The database file's path (its folder may not exist before open()).
    QString filePath() const { return m_filePath; }

private:
    // Only on the worker thread.
    HostStore &store();
    static sqlite::Connection openConnection(const QString &path);
    // Runs `call` on the store; a write fault has the next call open the file again.
    template <typename Call>
    auto guarded(Call call)
    {
        try {
            return call(store());
        } catch (const DatabaseError &error) {
            if (error.isWriteFault())
                m_reconnect = true;
            throw;
        }
    }

    QString m_filePath;
    std::unique_ptr<HostStore> m_store;
    bool m_reconnect = false; // worker thread only
    // Last, so it is destroyed first: its queued calls finish while the store still exists.
    SerialWorker m_worker{QStringLiteral("database"), "Host"};
};

} // namespace bruneld
