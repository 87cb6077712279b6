#pragma once

// Where the host state keeps its workspace between runs: devices and profiles, each saved as
// insert-or-replace by id. The host database stands behind it (DatabaseWorkspaceStore); tests
// use one in memory. Every call is awaited on the GUI thread and throws the store's own error
// type (a std::exception) on failure.

#include "domain/device.h"
#include "domain/profile.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace bruneld {

// Why a write to the store failed, in the words the user is told.
struct StoreProblem
{
    enum class Kind {
        notWritable, // the folder or file is read-only, or cannot be opened
        full,        // no room left on the disk
        writeFailed, // any other failure of the store
    };
    Kind kind = Kind::writeFailed;
    std::string folder; // where the store keeps its file, "" when it has none

    bool operator==(const StoreProblem &) const = default;
};

// A failed save as the callers of the host state see it: the store's own text (for the log)
// with what it means for the user. The changes stay unsaved and are tried again.
class SaveFailure : public std::runtime_error
{
public:
    SaveFailure(const std::string &storeText, StoreProblem problem)
        : std::runtime_error(storeText)
        , m_problem(std::move(problem))
    {
    }
    const StoreProblem &problem() const { return m_problem; }

private:
    StoreProblem m_problem;
};

class WorkspaceStore
{
public:
    virtual ~WorkspaceStore() = default;

    // Every stored device, presence offline, in the store's order.
    virtual QCoro::Task<std::vector<Device>> loadDevices() = 0;
    // Every stored profile with its actions, in display order.
    virtual QCoro::Task<std::vector<Profile>> loadProfiles() = 0;
    virtual QCoro::Task<void> saveDevice(Device device) = 0;
    // Rewrites the profile's actions too.
    virtual QCoro::Task<void> saveProfile(Profile profile) = 0;
    virtual QCoro::Task<void> deleteDevice(std::string deviceId) = 0;
    // Deletes its actions too.
    virtual QCoro::Task<void> deleteProfile(std::string profileId) = 0;
    // Ids of the device rows the last loadDevices could not read (kept in the store as they are).
    virtual std::vector<std::string> unreadableDeviceIds() const { return {}; }
    // What a failure thrown by one of the calls above means for the user.
    virtual StoreProblem describe(const std::exception_ptr &) const { return {}; }
};

} // namespace bruneld
