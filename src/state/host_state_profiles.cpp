// The profile operations as the screens and the phone see them: the profile store's change,
// the profileSync push, the save and the notification, in the order each operation needs;
// the phone's profile messages, workspace merges and the profiles folder.

#include "state/host_state.h"

#include "domain/json_values.h"
#include "domain/profile_bounds.h"
#include "domain/profile_lookup.h"
#include "domain/record_error.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/engine/action_engine.h"
#include "state/engine/timer_actions.h"
#include "state/host/pairing_flow.h"
#include "state/host/phone_link.h"
#include "state/host/profile_folder_sync.h"
#include "state/host/profile_sync_body.h"
#include "state/host/profile_sync_pusher.h"
#include "state/host/workspace_export.h"
#include "state/host/workspace_saver.h"
#include "state/log_tags.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace bruneld {

// --- Lookups (the profile store's rules) -----------------------------------------------------

std::optional<Profile> HostState::activeProfile() const
{
    return m_profileStore.activeProfile();
}

ProfileLookup HostState::profileLookup(const DeviceId &deviceId) const
{
    return m_profileStore.lookup(deviceId);
}

std::vector<Profile> HostState::profileOptionsForDevice(const std::string &deviceId) const
{
    return profileLookup(deviceId).profiles();
}

// --- The push --------------------------------------------------------------------------------

void HostState::sendToCurrentClient(DataMessageType type, Json body)
{
    sendData(type, std::move(body));
}

void HostState::pushProfileToMobile(std::string_view reason)
{
    if (!m_link->isDataChannelOpen())
        return;
    ProfileBundle bundle = m_profileStore.bundleForDevice(m_link->currentDeviceId());
    const std::size_t count = bundle.profiles.size();
    // Sent when encoded (at once, or from the worker); a client that has changed meanwhile
    // gets nothing of it: its own "connected" push follows.
    auto deliver = [this, device = m_link->currentDeviceId(), count](EncodedText text) {
        const std::string target = device.value_or("default");
        if (!m_link->isDataChannelOpen() || m_link->currentDeviceId() != device)
            return;
        if (!m_link->sendEncoded(std::move(text))) {
            logLine(kHostTag, "Could not send profileSync to mobile for " + target);
            return;
        }
        m_engine->timerActions().pushTimerStatesToMobile();
        logLine(kHostTag, "Pushed " + std::to_string(count) + " profile(s) to mobile for " + target);
    };
    m_profileSync->push(std::move(bundle), syncRevision().revision, std::string(reason), m_timers.now(),
                        std::move(deliver));
}

// --- Host profiles: change, push, store, notify ----------------------------------------------

namespace {

// The editor's road: a profile may not grow past the bound (one already past it, from an older
// store, may still change in place).
void checkGrowth(const Profile &profile, std::size_t before)
{
    if (profile.actions.size() > kMaxProfileActions && profile.actions.size() > before)
        throw RecordError(actionBoundText());
}

} // namespace

QCoro::Task<void> HostState::addProfile(Profile profile)
{
    checkGrowth(profile, 0);
    m_profileStore.add(std::move(profile));
    pushProfileToMobile("profileAdded");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::updateProfile(Profile profile)
{
    if (const Profile *existing = findProfile(profiles(), profile.id))
        checkGrowth(profile, existing->actions.size());
    if (!m_profileStore.update(std::move(profile)))
        co_return;
    pushProfileToMobile("profileUpdated");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::deleteStoredProfile(std::string profileId)
{
    co_await m_saver->deleteProfile(std::move(profileId));
}

QCoro::Task<void> HostState::removeProfile(std::string profileId)
{
    m_profileStore.remove(profileId);
    co_await deleteStoredProfile(profileId);
    pushProfileToMobile("profileRemoved");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::setActiveProfile(std::string profileId)
{
    m_profileStore.setActive(profileId);
    pushProfileToMobile("activeProfileChanged");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::switchProfileRelative(int delta, DeviceId deviceId)
{
    std::optional<std::string> target = m_profileStore.relativeProfileId(delta, deviceId);
    if (!target)
        co_return;
    if (deviceId)
        co_await setDeviceAssignedProfile(*deviceId, std::move(*target));
    else
        co_await setActiveProfile(std::move(*target));
}

// --- Per-device profile sets: change, store, push to that device, notify ---------------------

QCoro::Task<void> HostState::finishDeviceChange(std::string deviceId, std::string_view reason)
{
    const SaveOutcome saved = co_await saveChanges();
    if (m_link->currentDeviceId() == deviceId)
        pushProfileToMobile(reason);
    finishChange(saved);
}

QCoro::Task<void> HostState::setDeviceAssignedProfile(std::string deviceId, std::string profileId)
{
    if (m_profileStore.setDeviceAssignedProfile(deviceId, profileId))
        co_await finishDeviceChange(std::move(deviceId), "deviceActiveProfileChanged");
}

QCoro::Task<void> HostState::assignProfileBundleToDevice(std::string deviceId, ProfileBundle bundle, std::string label)
{
    if (m_profileStore.assignProfileBundleToDevice(deviceId, std::move(bundle), std::move(label)))
        co_await finishDeviceChange(std::move(deviceId), "deviceProfileBundleAssigned");
}

QCoro::Task<void> HostState::clearProfileBundleOverride(std::string deviceId)
{
    if (m_profileStore.clearProfileBundleOverride(deviceId))
        co_await finishDeviceChange(std::move(deviceId), "deviceProfileBundleCleared");
}

QCoro::Task<void> HostState::updateDeviceBundleProfile(std::string deviceId, Profile profile)
{
    if (m_profileStore.updateDeviceBundleProfile(deviceId, std::move(profile)))
        co_await finishDeviceChange(std::move(deviceId), "profileChanged");
}

// --- The phone's profile messages ------------------------------------------------------------

void HostState::handleSyncSettings(const DataChannelMessage &message)
{
    try {
        // A phone may only choose which profile it stands on; a "profile" it sends is not
        // written into the host (the system's own phone never sends one).
        // JSON null is no choice (it reads as no text, never as the word "null").
        const std::string activeProfileId = readText(message.data, "activeProfileId", Trim::yes, "");
        if (!activeProfileId.empty() && m_link->currentDeviceId())
            startDetached(setDeviceAssignedProfile(*m_link->currentDeviceId(), activeProfileId), kHostTag);
    } catch (const std::exception &error) {
        logLine(kHostTag, std::string("Error handling syncSettings message: ") + error.what());
    }
}

// --- Workspace export and merges -------------------------------------------------------------

Json HostState::buildWorkspaceExport() const
{
    return bruneld::buildWorkspaceExport(profiles(), m_devices.all(), m_timers.now());
}

QCoro::Task<void> HostState::mergeProfileBundle(ProfileBundle bundle)
{
    checkImportBounds(bundle);
    if (!m_profileStore.merge(bundle))
        co_return;
    pushProfileToMobile("profileBundleMerged");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::mergeWorkspaceExport(Json document)
{
    // Read against the devices as they are now and applied at once, so a failing document
    // changes nothing and devices added meanwhile are not lost.
    WorkspaceImport imported = readWorkspaceImport(document, m_devices.all(), m_timers.now());
    const bool importsProfiles = !imported.bundle.profiles.empty();
    if (!importsProfiles && !imported.devices)
        co_return;
    if (imported.devices)
        m_devices.replaceAll(std::move(*imported.devices));
    // A served phone that the document no longer trusts loses its session, as on revoke,
    // before anything is pushed to it.
    if (m_link->currentDeviceId()) {
        const Device *served = deviceById(m_link->currentDeviceId());
        if (!served || served->trustLevel != TrustLevel::trusted)
            co_await m_pairing->dropCurrentClient(DisconnectReason::revoked);
    }
    if (m_profileStore.merge(imported.bundle))
        pushProfileToMobile("profileBundleMerged");
    const SaveOutcome saved = co_await saveChanges();
    if (imported.devices)
        pushProfileToMobile("workspaceImported");
    finishChange(saved);
}

// --- The profiles folder ---------------------------------------------------------------------

QCoro::Task<int> HostState::startProfileFolderSync(const QString &folder)
{
    m_folderSync = std::make_unique<ProfileFolderSync>(
        m_timers, [this](const ProfileFolderReload &reload) { applyFolderReload(reload); },
        [this](const std::vector<LeftOutProfileFile> &files) {
            const std::int64_t sequence = m_folderNotice ? m_folderNotice->sequence + 1 : 1;
            m_folderNotice = ProfileFolderNotice{.sequence = sequence, .files = files};
            notify();
        });
    return m_folderSync->start(folder);
}

void HostState::applyFolderReload(const ProfileFolderReload &reload)
{
    m_profileStore.applyFolderReload(reload);
    pushProfileToMobile("profilesFolderChanged");
    startDetached(finishFolderReload(reload.removedIds), kHostTag);
}

QCoro::Task<void> HostState::finishFolderReload(std::vector<std::string> removedIds)
{
    for (std::string &id : removedIds)
        co_await deleteStoredProfile(std::move(id));
    finishChange(co_await saveChanges());
}

} // namespace bruneld
