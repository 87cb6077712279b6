#pragma once

// The host role's one observable state object: the devices and their trust, the profiles, the
// pairing session, the one phone served at a time (the current client) with its peer session,
// and the saving of the workspace. Screens read it and call its operations; every change ends
// with changed().
//
// It ties together plain parts with one job each and orders their steps: state/host/ holds the
// phone link (signaling server, peer session, the current client), the profile store (the
// profiles, the revision, each device's place among what it sees), the device registry (with
// each device's own profile set, read once), the workspace saver (only changed records,
// failures kept for the next pass), the icon cache of the profileSync body, transfers and the
// trackpad; state/engine/ runs actions and timers; which profiles and actions a device sees is
// the one rule of domain/profile_lookup.h; the pairing flow (state/host/pairing_flow.h) holds
// the pairing offer, pair requests, trust and dropping or losing the current client. Its own
// files: host_state.cpp (construction, hosting, loading and saving, the trust operations),
// host_state_profiles.cpp (the profile operations and the push), host_state_dispatch.cpp
// (data-channel messages), host_state_snapshot.cpp (dashboard).
//
// Threads: GUI thread only. Operations interleave only at their co_awaits.

// moc cannot parse the concepts these headers pull in.
#ifndef Q_MOC_RUN
#include "domain/device.h"
#include "domain/host_identity.h"
#include "domain/pairing_session.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/sync_revision.h"
#include "infrastructure/signaling/client_id.h"
#include "infrastructure/signaling/envelope.h"
#include "shared/payloads/dashboard_records.h"
#include "shared/runtime/completion.h"
#include "state/engine/action_engine_host.h"
#include "state/host/device_registry.h"
#include "state/host/host_transfers.h"
#include "state/host/pairing_flow.h"
#include "state/host/peer_session.h"
#include "state/host/profile_store.h"
#include "state/host/workspace_store.h"
#include "state/state_views.h"
#endif

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

class ActionEngine;
class AutomationQueue;
class Clock;
class HostAutomation;
class HostDatabase;
class WorkspaceStore;
class WorkspaceSaver;
class PhoneLink;
class ProfileFolderSync;
struct ProfileFolderReload;
class SignalingServer;
class HostTrackpadEventProcessor;
class ProcessHostTrackpadOutputAdapter;
class ProfileSyncPusher;
class TimerSource;

// What the host state is given besides its workspace.
struct HostStateOptions
{
    // Tried first by the signaling server; when taken, the system picks a port.
    std::uint16_t signalingPort = 9876;
    // Where the signaling server listens: every interface; tests keep it on loopback.
    std::string signalingListenAddress = "0.0.0.0";
    // The signaling server's TLS key and certificate, made when missing; empty: plain
    // signaling only (no device secrets are handed out then).
    std::string certificateFile{};
    // The addresses the pairing code advertises; empty: the machine's IPv4 addresses.
    std::function<std::vector<std::string>()> localAddresses{};
    // Makes the one peer session of the run at startHosting; empty: no peer session, so
    // accepted phones get no offer (logged).
    std::function<std::unique_ptr<PeerSession>()> makePeerSession{};
    // Environment lookups of the receive folder; empty: the process environment.
    HostTransfers::Environment environment{};
    // Input calls of the automation (keys, pointer, focus) run on a worker thread of their own,
    // so their pauses never hold up the GUI thread (the host turns it on); off: on the GUI thread
    // (test doubles).
    bool automationOnWorkerThread = false;
    // profileSync texts are encoded on a worker thread of their own and sent when ready, so a
    // large workspace never stalls the GUI thread (the host turns it on); off: encoded and sent
    // inside the push (tests).
    bool profileSyncOnWorkerThread = false;
};

class HostState final : public QObject,
                        public ActionEngineHost,
                        public HostReading,
                        public HostDeviceControl,
                        public HostProfileControl,
                        public HostActionControl
{
    Q_OBJECT

public:
    using Options = HostStateOptions;

    HostState(PairingSession session, std::vector<Device> devices, HostIdentity identity, std::vector<Profile> profiles,
              SyncRevision revision, TimerSource &timers, HostAutomation &automation, Options options = {},
              QObject *parent = nullptr);
    ~HostState() override;

    const HostIdentity &hostIdentity() const { return m_hostIdentity; }
    const SyncRevision &syncRevision() const override { return m_profileStore.revision(); }
    // The request waiting for the user's decision; the approval prompt shows while it is set.
    std::optional<PendingRequest> pendingRequest() const override;
    std::vector<Device> devices() const override { return m_devices.all(); }
    // devices() without the offline devices never seen and without a network label.
    std::vector<Device> visibleDevices() const override;
    const std::vector<Profile> &profiles() const override { return m_profileStore.profiles(); }
    void setMediaReceiveDirectoryPath(std::string_view path) override;
    void setMaxUploadBytes(std::int64_t bytes) override;

    // Takes the store for every later save and loads the stored devices (de-duplicated by id)
    // and profiles over the seed's; an empty stored list keeps the seed's. Saves nothing.
    // The database must be open and outlive the host state.
    QCoro::Task<void> initPersistence(HostDatabase &database);
    QCoro::Task<void> initPersistence(WorkspaceStore &store);

    // Starts the signaling server (throws TransportError when no port can be bound), makes the
    // peer session and the first real pairing session, and starts the 60-second expiry check.
    QCoro::Task<void> startHosting();

    // Trusts the pending device, hands it its device secret in pairAccepted and makes it the
    // current client, only while `serial` is still the pending request; stops when the pending
    // request changed while it waited.
    QCoro::Task<void> approvePendingRequest(std::uint64_t serial) override;
    // Answers the pending device with pairRejected and forgets its new record, only while
    // `serial` is still the pending request.
    void rejectPendingRequest(std::uint64_t serial) override;
    // Ends the device's session when it is the current client; its later requests are rejected.
    QCoro::Task<void> revokeDevice(std::string deviceId) override;
    QCoro::Task<void> removeDevice(std::string deviceId) override;
    // The program is ending: the served phone gets disconnect with "hostClosing" at once (no
    // event loop runs after this).
    void tellPhoneHostClosing();

    // Saves every device, then every profile, as they are when the pass starts. Passes never
    // overlap: a save asked for while one runs gets one more pass after it. Throws the store's
    // error of the pass it waited for.
    QCoro::Task<void> persistState();
    // The store's text of the last failed save, "" once a later pass has written everything.
    // Every change notifies whether or not its save worked; what could not be written is
    // written by the next pass.
    const std::string &lastSaveError() const override;
    // What the last failed save means for the user (the data folder cannot be written, ...);
    // empty once a later pass has written everything. The saver tries again on its own.
    const std::optional<StoreProblem> &saveProblem() const override;
    // What the store does not have yet, named for a log line; "" when it has everything.
    std::string unsavedChanges() const;

    HostDashboardSnapshot toSnapshot() const override;

    // --- Profiles (host_state_profiles.cpp) ---
    // Host-profile edits: change, raise the revision, push profileSync, store, notify.
    // Per-device edits: change, store, push only when the device is served, notify.

    std::optional<Profile> activeProfile() const override;
    QCoro::Task<void> addProfile(Profile profile) override;
    // An id no profile has changes nothing.
    QCoro::Task<void> updateProfile(Profile profile) override;
    // Deletes the stored record too; when none of the rest is primary the first becomes so.
    QCoro::Task<void> removeProfile(std::string profileId) override;
    // An id matching no profile leaves no profile primary.
    QCoro::Task<void> setActiveProfile(std::string profileId) override;
    QCoro::Task<void> setDeviceAssignedProfile(std::string deviceId, std::string profileId) override;
    QCoro::Task<void> assignProfileBundleToDevice(std::string deviceId, ProfileBundle bundle,
                                                  std::string label) override;
    QCoro::Task<void> clearProfileBundleOverride(std::string deviceId) override;

    // The profiles the device would receive in profileSync (domain/profile_lookup.h): its own set
    // when it has one that reads, even an empty one, else the host's.
    std::vector<Profile> profileOptionsForDevice(const std::string &deviceId) const override;

    QCoro::Task<void> mergeProfileBundle(ProfileBundle bundle) override;
    // Reads the whole document first (throws RecordError, nothing changed), then applies it.
    QCoro::Task<void> mergeWorkspaceExport(Json document) override;
    Json buildWorkspaceExport() const override;

    // Reads the folder (on a worker) and then watches it; gives the number of profiles read.
    QCoro::Task<int> startProfileFolderSync(const QString &folder);
    // The files of the Profiles folder its last reloads left out, for the screens to say once.
    const std::optional<ProfileFolderNotice> &profilesFolderNotice() const override { return m_folderNotice; }

    // The host screens' way to run an action (the engine's executeActionById): the result text,
    // or the engine's ActionError / the action's own failure.
    QCoro::Task<std::string> executeActionById(std::string actionId, std::optional<std::string> profileId,
                                               DeviceId deviceId = std::nullopt,
                                               Json runtimePayload = Json::object()) override;
    // The running-timer values of that action in that profile, none when no timer runs for it.
    std::optional<Json> timerRuntimePayloadForAction(const ActionDefinition &action,
                                                     const Profile &profile) const override;

Q_SIGNALS:
    void changed();
    // A running timer's count moved and nothing else: only what shows timers refreshes.
    void timerCountChanged();

private:
    // The tests' reads of the inner parts.
    friend struct HostStateParts;

    // What the action engine calls, through ActionEngineHost only.
    DeviceId currentDeviceId() const override;
    QCoro::Task<void> updateDeviceBundleProfile(std::string deviceId, Profile profile) override;
    QCoro::Task<void> switchProfileRelative(int delta, DeviceId deviceId) override;
    // The profiles, active profile and actions a device sees (domain/profile_lookup.h).
    ProfileLookup profileLookup(const DeviceId &deviceId) const override;
    void sendToCurrentClient(DataMessageType type, Json body) override;
    void notify() override;
    void notifyTimerCount() override;

    const Device *deviceById(const std::optional<std::string> &id) const;

    // The store's error of a save, null when it worked.
    struct SaveOutcome
    {
        std::exception_ptr failure;
    };
    // Writes the changes (logged and kept for the next pass when that fails).
    QCoro::Task<SaveOutcome> saveChanges();
    // Ends a change: notifies, then hands a failed save to whoever awaits the operation.
    void finishChange(const SaveOutcome &saved);

    // Data-channel messages of the current client.
    void handleDataMessage(const DataChannelMessage &message);
    bool sendData(DataMessageType type, Json body);
    // Sends the profiles the current client sees, with the reason of the push.
    void pushProfileToMobile(std::string_view reason = "profileChanged");
    void handleSyncSettings(const DataChannelMessage &message);
    QCoro::Task<void> deleteStoredProfile(std::string profileId);
    // The end of a change of a device's place: store, push when it is served, notify.
    QCoro::Task<void> finishDeviceChange(std::string deviceId, std::string_view reason);
    void applyFolderReload(const ProfileFolderReload &reload);
    QCoro::Task<void> finishFolderReload(std::vector<std::string> removedIds);

    static ProfilePreview profilePreview(const Profile &profile);
    static TrustedDevicePreview devicePreview(const Device &device, TimePoint now);

    TimerSource &m_timers;
    HostAutomation &m_automation;
    Options m_options;

    HostIdentity m_hostIdentity;
    DeviceRegistry m_devices;
    ProfileStore m_profileStore; // after the devices it reads and changes
    std::unique_ptr<HostTransfers> m_transfers;
    // Before the engine and the trackpad, which queue calls on it: it goes after them.
    std::unique_ptr<AutomationQueue> m_automationQueue;
    std::unique_ptr<ProcessHostTrackpadOutputAdapter> m_trackpadOutput;
    std::unique_ptr<HostTrackpadEventProcessor> m_trackpadProcessor;

    std::unique_ptr<WorkspaceStore> m_databaseStore; // the adapter when given a HostDatabase
    std::unique_ptr<WorkspaceSaver> m_saver;
    // The signaling server, the peer session and the current client.
    std::unique_ptr<PhoneLink> m_link;
    // Uses the link, the saver, the devices, the transfers and the trackpad: it goes before them.
    std::unique_ptr<PairingFlow> m_pairing;

    std::unique_ptr<ActionEngine> m_engine;
    std::unique_ptr<ProfileFolderSync> m_folderSync;
    std::optional<ProfileFolderNotice> m_folderNotice;
    // Last: its late deliveries use the members above, so it goes first.
    std::unique_ptr<ProfileSyncPusher> m_profileSync;
};

} // namespace bruneld
