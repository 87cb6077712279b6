#pragma once

// Where the host state keeps its workspace between runs: devices and profiles, each saved as
// insert-or-replace by id. The host database stands behind it (DatabaseWorkspaceStore); tests
// use one in memory. Every call is awaited on the GUI thread and throws the store's own error
// type (a std::exception) on failure.

#include "domain/device.h"
#include "domain/profile.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace bruneld {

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
};

} // namespace bruneld
