#pragma once

// The narrow views the screens get of the state objects, one per group of what they do: reading,
// devices, profiles, running actions on the host; reading, session, profiles and pages, running
// actions, uploads and the storage facts on the phone. HostState and MobileState implement them;
// AppStateScope hands them out, so a screen reaches only the groups it names.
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
#include "state/mobile/mobile_session.h"
#include "state/mobile/mobile_sync_bodies.h"
#include "state/mobile/mobile_timer_runtimes.h"
#include "state/mobile/storage_failure_notice.h"
#include "state/mobile/transfer_progress.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// The device a call is for; none: the host itself.
using DeviceId = std::optional<std::string>;

// --- Host ---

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

// --- Phone ---

class MobileReading
{
public:
    // The host of the session, else the last one stored.
    virtual std::optional<HostIdentity> recentHost() const = 0;
    virtual ConnectionStatus status() const = 0;
    // The id this phone pairs with.
    virtual std::string deviceId() const = 0;
    virtual const ProfilePtr &activeProfile() const = 0;
    // Shared, immutable profiles in their order.
    virtual const std::vector<ProfilePtr> &profiles() const = 0;
    virtual const std::optional<TimerCompletionNotification> &lastTimerCompletion() const = 0;
    virtual const std::optional<SessionEndNotice> &lastSessionEnd() const = 0;
    // Why the host rejected the pair request, while the status is rejected.
    virtual PairRejection pairRejection() const = 0;
    virtual MobileDashboardSnapshot toSnapshot() const = 0;
    // How many action requests found no session to go to: each is acknowledged on screen.
    virtual std::int64_t unsentActionCount() const = 0;

protected:
    ~MobileReading() = default;
};

class MobileSessionControl
{
public:
    // Tries the payload's URLs in order and asks the first that answers to pair.
    virtual QCoro::Task<void> connectToHost(PairingPayload payload) = 0;
    // connectToHost with the stored host, URL and token; does nothing when one is missing.
    virtual QCoro::Task<void> reconnectToLastHost() = 0;
    virtual QCoro::Task<void> disconnect() = 0;

protected:
    ~MobileSessionControl() = default;
};

class MobileProfileControl
{
public:
    virtual void switchProfile(const std::string &profileId) = 0;
    virtual void nextPage(int pageCount) = 0;
    virtual void previousPage() = 0;
    virtual void requestResync() = 0;

protected:
    ~MobileProfileControl() = default;
};

class MobileActionControl
{
public:
    virtual void executeAction(const std::string &actionId, Json runtimePayload = Json::object()) = 0;
    virtual void sendTrackpadEvent(Json event) = 0;

protected:
    ~MobileActionControl() = default;
};

class MobileUploadControl
{
public:
    // Each sends one chunked transfer and ends with the host's final status, or with the phone's
    // own failure; it never throws.
    virtual QCoro::Task<TransferResult> sendClipboard(std::string text, TransferProgressCallback onProgress = {}) = 0;
    virtual QCoro::Task<TransferResult> sendFileAt(QString path, std::string fileName, std::string mediaType,
                                                   TransferProgressCallback onProgress = {}) = 0;

protected:
    ~MobileUploadControl() = default;
};

// What the Settings tab tells of the phone's storage.
class MobileStorageFacts
{
public:
    // The device secrets cannot be kept past this run (no secret service).
    virtual bool secretsKeptForThisRunOnly() const = 0;
    // Reconnect has no pairing token because the credential store did not give it.
    virtual bool pairingKeyUnreadable() const = 0;
    // The last write that failed, once per kind and run; a screen tells of each sequence once.
    virtual const std::optional<StorageFailureNotice> &lastStorageFailure() const = 0;

protected:
    ~MobileStorageFacts() = default;
};

} // namespace bruneld
