#pragma once

// The host database as the host state's workspace store.

#include "state/host/workspace_store.h"

namespace bruneld {

class HostDatabase;

class DatabaseWorkspaceStore final : public WorkspaceStore
{
public:
    // The database must be open and outlive this object.
    explicit DatabaseWorkspaceStore(HostDatabase &database) : m_database(database) {}

    QCoro::Task<std::vector<Device>> loadDevices() override;
    QCoro::Task<std::vector<Profile>> loadProfiles() override;
    QCoro::Task<void> saveDevice(Device device) override;
    QCoro::Task<void> saveProfile(Profile profile) override;
    QCoro::Task<void> deleteDevice(std::string deviceId) override;
    QCoro::Task<void> deleteProfile(std::string profileId) override;
    std::vector<std::string> unreadableDeviceIds() const override { return m_unreadableDeviceIds; }
    StoreProblem describe(const std::exception_ptr &failure) const override;

private:
    HostDatabase &m_database;
    std::vector<std::string> m_unreadableDeviceIds;
};

} // namespace bruneld
