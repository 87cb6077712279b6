#pragma once

// The narrow views the host's screens get of the host state, one per group of what they do:
// reading, devices, profiles, running actions. HostState implements them; AppStateScope hands
// them out, so a screen reaches only the groups it names. The phone's are in
// state/mobile_views.h, so a host screen sees nothing of the phone's state.
//
// Threads: GUI thread only, as the state objects.

#include "domain/device.h"
#include "domain/host_identity.h"
#include "domain/json.h"
#include "domain/pairing_payload.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/sync_revision.h"
#include "shared/payloads/dashboard_records.h"
#include "state/host/profile_folder_notice.h"
#include "state/host/workspace_store.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// The device a call is for; none: the host itself.
using DeviceId = std::optional<std::string>;

// One request waiting for the user: which request it is (a new serial for every request that
// becomes pending), the device it names, the address it came from, what the host already holds
// of that id and whether the request came encrypted.
struct PendingRequest
{
    std::uint64_t serial = 0;
    Device device{};
    std::string address{};
    // The trust the host keeps for this id from before the request (trusted or revoked); none
    // for an id that is new or was only asked with.
    std::optional<TrustLevel> heldTrust{};
    // Over TLS signaling; over plain ws:// anyone on the network may read or change it.
    bool encrypted = false;
};

class HostReading
{
public:
    virtual HostDashboardSnapshot toSnapshot() const = 0;
    virtual const SyncRevision &syncRevision() const = 0;
    virtual const std::vector<Profile> &profiles() const = 0;
    virtual std::optional<Profile> activeProfile() const = 0;
    virtual std::vector<Device> devices() const = 0;
    virtual std::vector<Device> visibleDevices() const = 0;
    // The request waiting for the user's decision.
    virtual std::optional<PendingRequest> pendingRequest() const = 0;
    // The profiles the device would receive in profileSync.
    virtual std::vector<Profile> profileOptionsForDevice(const std::string &deviceId) const = 0;
    virtual std::optional<Json> timerRuntimePayloadForAction(const ActionDefinition &action,
                                                             const Profile &profile) const = 0;
    virtual const std::string &lastSaveError() const = 0;
    virtual const std::optional<StoreProblem> &saveProblem() const = 0;
    virtual const std::optional<ProfileFolderNotice> &profilesFolderNotice() const = 0;

protected:
    ~HostReading() = default;
};

class HostDeviceControl
{
public:
    // Only while that request is the pending one: a click answers what was on screen.
    virtual QCoro::Task<void> approvePendingRequest(std::uint64_t serial) = 0;
    virtual void rejectPendingRequest(std::uint64_t serial) = 0;
    virtual QCoro::Task<void> revokeDevice(std::string deviceId) = 0;
    // Forgets the device: only one that never paired here, such as one an import brought.
    virtual QCoro::Task<void> removeDevice(std::string deviceId) = 0;
    virtual QCoro::Task<void> setDeviceAssignedProfile(std::string deviceId, std::string profileId) = 0;
    virtual QCoro::Task<void> assignProfileBundleToDevice(std::string deviceId, ProfileBundle bundle,
                                                          std::string label) = 0;
    virtual QCoro::Task<void> clearProfileBundleOverride(std::string deviceId) = 0;
    // Where the phones' uploads are saved.
    virtual void setMediaReceiveDirectoryPath(std::string_view path) = 0;
    // The largest upload taken into it.
    virtual void setMaxUploadBytes(std::int64_t bytes) = 0;

protected:
    ~HostDeviceControl() = default;
};

class HostProfileControl
{
public:
    virtual QCoro::Task<void> addProfile(Profile profile) = 0;
    virtual QCoro::Task<void> updateProfile(Profile profile) = 0;
    virtual QCoro::Task<void> removeProfile(std::string profileId) = 0;
    virtual QCoro::Task<void> setActiveProfile(std::string profileId) = 0;
    virtual QCoro::Task<void> mergeProfileBundle(ProfileBundle bundle) = 0;
    virtual QCoro::Task<void> mergeWorkspaceExport(Json document) = 0;
    virtual Json buildWorkspaceExport() const = 0;

protected:
    ~HostProfileControl() = default;
};

class HostActionControl
{
public:
    // The result text, or the engine's ActionError / the action's own failure.
    virtual QCoro::Task<std::string> executeActionById(std::string actionId, std::optional<std::string> profileId,
                                                       DeviceId deviceId = std::nullopt,
                                                       Json runtimePayload = Json::object()) = 0;

protected:
    ~HostActionControl() = default;
};

} // namespace bruneld
