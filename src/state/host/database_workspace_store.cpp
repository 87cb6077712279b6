/*
 * Forwards loads, saves and deletes to the host database as coroutines, and turns a failure caught
 * by the caller into a StoreProblem with a folder and a kind. Loading devices also refreshes the
 * list of unreadable ids, which stays empty until the first load.
 */
#include "state/host/database_workspace_store.h"

#include "infrastructure/persistence/host_database.h"

#include <QDir>
#include <QFileInfo>

namespace bruneld {

QCoro::Task<std::vector<Device>> DatabaseWorkspaceStore::loadDevices()
{
    std::vector<Device> devices = co_await m_database.loadDevices();
    // Kept in a member because unreadableDeviceIds() is synchronous and cannot await the database.
    m_unreadableDeviceIds = co_await m_database.unreadableDeviceIds();
    co_return devices;
}

QCoro::Task<std::vector<Profile>> DatabaseWorkspaceStore::loadProfiles()
{
    co_return co_await m_database.loadProfiles();
}

QCoro::Task<void> DatabaseWorkspaceStore::saveDevice(Device device)
{
    co_await m_database.saveDevice(std::move(device));
}

QCoro::Task<void> DatabaseWorkspaceStore::saveProfile(Profile profile)
{
    co_await m_database.saveProfile(std::move(profile));
}

QCoro::Task<void> DatabaseWorkspaceStore::deleteDevice(std::string deviceId)
{
    co_await m_database.deleteDevice(std::move(deviceId));
}

QCoro::Task<void> DatabaseWorkspaceStore::deleteProfile(std::string profileId)
{
    co_await m_database.deleteProfile(std::move(profileId));
}

StoreProblem DatabaseWorkspaceStore::describe(const std::exception_ptr &failure) const
{
    StoreProblem problem{.folder =
                             QDir::toNativeSeparators(QFileInfo(m_database.filePath()).absolutePath()).toStdString()};
    try {
        // Rethrowing is how the type behind an exception_ptr is reached, so failure must not be
        // null. Any other exception or write fault leaves the default kind, with the folder still
        // filled in.
        std::rethrow_exception(failure);
    } catch (const DatabaseError &error) {
        if (error.writeFault() == DatabaseError::WriteFault::full)
            problem.kind = StoreProblem::Kind::full;
        else if (error.writeFault() == DatabaseError::WriteFault::notWritable)
            problem.kind = StoreProblem::Kind::notWritable;
    } catch (...) {
    }
    return problem;
}

} // namespace bruneld
