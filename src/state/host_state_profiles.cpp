// The profile store: the host's profiles, the per-device profile sets, the profileSync push,
// the phone's profile messages, workspace merges and the profiles folder.

#include "state/host_state.h"

#include "domain/json_values.h"
#include "domain/profile_lookup.h"
#include "shared/detached_task.h"
#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/engine/action_engine.h"
#include "state/engine/timer_actions.h"
#include "state/host/profile_folder_sync.h"
#include "state/host/profile_sync_body.h"
#include "state/host/profile_sync_pusher.h"
#include "state/host/workspace_export.h"
#include "state/host/workspace_saver.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

Profile *findProfile(std::vector<Profile> &profiles, std::string_view id)
{
    return const_cast<Profile *>(bruneld::findProfile(std::as_const(profiles), id));
}

void replaceOrAppend(std::vector<Profile> &profiles, const Profile &profile)
{
    if (Profile *existing = findProfile(profiles, profile.id))
        *existing = profile;
    else
        profiles.push_back(profile);
}

} // namespace

// --- Lookups ---------------------------------------------------------------------------------

std::optional<Profile> HostState::activeProfile() const
{
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(), [](const Profile &p) { return p.isPrimary; });
    return found == m_profiles.end() ? std::nullopt : std::optional<Profile>(*found);
}

void HostState::bumpRevision()
{
    m_syncRevision = m_syncRevision.copyWith(m_syncRevision.revision + 1, m_timers.now());
}

ProfileLookup HostState::profileLookup(const DeviceId &deviceId) const
{
    if (!deviceId)
        return ProfileLookup(m_profiles, std::nullopt);
    return ProfileLookup(m_profiles, std::nullopt, m_devices.ownSet(*deviceId), m_devices.assignedProfileId(*deviceId));
}

ProfileBundle HostState::buildProfileBundle() const
{
    const auto active = activeProfile();
    return ProfileBundle{.version = 1,
                         .exportedAt = m_timers.now(),
                         .activeProfileId = active ? std::optional<std::string>(active->id) : std::nullopt,
                         .profiles = m_profiles};
}

ProfileBundle HostState::buildProfileBundleForDevice(const DeviceId &deviceId) const
{
    const ProfileLookup lookup = profileLookup(deviceId);
    ProfileBundle bundle = lookup.hasOwnSet() ? *lookup.ownSet() : buildProfileBundle();
    bundle.activeProfileId = lookup.activeProfileId();
    bundle.exportedAt = m_timers.now();
    return bundle;
}

std::vector<Profile> HostState::profileOptionsForDevice(const std::string &deviceId) const
{
    return profileLookup(deviceId).profiles();
}

std::vector<Profile> HostState::profilesForDevice(const DeviceId &deviceId) const
{
    return profileLookup(deviceId).profiles();
}

std::optional<Profile> HostState::activeProfileForDevice(const DeviceId &deviceId) const
{
    const ProfileLookup lookup = profileLookup(deviceId);
    const Profile *found = lookup.activeProfile();
    return found ? std::optional<Profile>(*found) : std::nullopt;
}

std::optional<ActionDefinition> HostState::findActionById(const std::string &actionId,
                                                          const std::optional<Profile> &profile,
                                                          const DeviceId &deviceId) const
{
    const ProfileLookup lookup = profileLookup(deviceId);
    const ActionDefinition *found = profile ? findAction(*profile, actionId) : lookup.actionById(actionId);
    return found ? std::optional<ActionDefinition>(*found) : std::nullopt;
}

// --- The push --------------------------------------------------------------------------------

void HostState::sendToCurrentClient(DataMessageType type, Json body)
{
    sendData(type, std::move(body));
}

void HostState::pushProfileToMobile(std::string_view reason)
{
    if (!isDataChannelOpen())
        return;
    ProfileBundle bundle = buildProfileBundleForDevice(m_currentDeviceId);
    const std::size_t count = bundle.profiles.size();
    // Sent when encoded (at once, or from the worker); a client that has changed meanwhile
    // gets nothing of it: its own "connected" push follows.
    auto deliver = [this, device = m_currentDeviceId, count](EncodedText text) {
        const std::string target = device.value_or("default");
        if (!isDataChannelOpen() || m_currentDeviceId != device)
            return;
        if (!m_rtcSession->sendEncoded(std::move(text))) {
            logLine(kTag, "Could not send profileSync to mobile for " + target);
            return;
        }
        m_engine->timerActions().pushTimerStatesToMobile();
        logLine(kTag, "Pushed " + std::to_string(count) + " profile(s) to mobile for " + target);
    };
    m_profileSync->push(std::move(bundle), m_syncRevision.revision, std::string(reason), m_timers.now(),
                        std::move(deliver));
}

// --- Host profiles ---------------------------------------------------------------------------

QCoro::Task<void> HostState::addProfile(Profile profile)
{
    m_profiles.push_back(std::move(profile));
    bumpRevision();
    pushProfileToMobile("profileAdded");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::updateProfile(Profile profile)
{
    Profile *existing = findProfile(m_profiles, profile.id);
    if (!existing)
        co_return;
    *existing = std::move(profile);
    bumpRevision();
    pushProfileToMobile("profileUpdated");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::deleteStoredProfile(std::string profileId)
{
    co_await m_saver->deleteProfile(std::move(profileId));
}

QCoro::Task<void> HostState::removeProfile(std::string profileId)
{
    std::erase_if(m_profiles, [&](const Profile &profile) { return profile.id == profileId; });
    co_await deleteStoredProfile(profileId);
    if (!m_profiles.empty()
        && std::none_of(m_profiles.begin(), m_profiles.end(), [](const Profile &p) { return p.isPrimary; }))
        m_profiles.front().isPrimary = true;
    bumpRevision();
    pushProfileToMobile("profileRemoved");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::setActiveProfile(std::string profileId)
{
    for (Profile &profile : m_profiles)
        profile.isPrimary = profile.id == profileId;
    bumpRevision();
    pushProfileToMobile("activeProfileChanged");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::switchProfileRelative(int delta, DeviceId deviceId)
{
    const ProfileLookup lookup = profileLookup(deviceId);
    const std::vector<Profile> &profiles = lookup.profiles();
    if (profiles.empty())
        co_return;
    const std::string resolved = lookup.activeProfileId().value_or(profiles.front().id);
    const auto position =
        std::find_if(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == resolved; });
    const auto count = static_cast<long long>(profiles.size());
    const long long index = position - profiles.begin();
    const long long next = ((index + delta) % count + count) % count;
    std::string target = profiles[static_cast<std::size_t>(next)].id;
    if (deviceId)
        co_await setDeviceAssignedProfile(*deviceId, std::move(target));
    else
        co_await setActiveProfile(std::move(target));
}

// --- Per-device profile sets -----------------------------------------------------------------

QCoro::Task<void> HostState::setDeviceAssignedProfile(std::string deviceId, std::string profileId)
{
    if (!m_devices.contains(deviceId))
        co_return;
    ProfileBundle bundle = buildProfileBundleForDevice(deviceId);
    const auto resolved = resolveActiveProfileId(profileId, bundle.profiles);
    if (!resolved)
        co_return;
    DeviceChanges changes{.assignedProfileId = *resolved};
    if (m_devices.ownSet(deviceId)) {
        bundle.activeProfileId = resolved;
        changes.profileBundleJson = bundle.toJsonString();
    }
    m_devices.replace(deviceId, changes);
    const SaveOutcome saved = co_await saveChanges();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile("deviceActiveProfileChanged");
    finishChange(saved);
}

QCoro::Task<void> HostState::assignProfileBundleToDevice(std::string deviceId, ProfileBundle bundle, std::string label)
{
    if (!m_devices.contains(deviceId))
        co_return;
    bundle.activeProfileId = resolveActiveProfileId(bundle.activeProfileId, bundle.profiles);
    bundle.exportedAt = m_timers.now();
    m_devices.replace(deviceId, DeviceChanges{.assignedProfileId = bundle.activeProfileId.value_or(""),
                                              .profileBundleJson = bundle.toJsonString(),
                                              .profileBundleLabel = std::move(label)});
    const SaveOutcome saved = co_await saveChanges();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile("deviceProfileBundleAssigned");
    finishChange(saved);
}

QCoro::Task<void> HostState::clearProfileBundleOverride(std::string deviceId)
{
    if (!m_devices.contains(deviceId))
        co_return;
    const auto active = activeProfile();
    m_devices.replace(deviceId, DeviceChanges{.assignedProfileId = active ? active->id : std::string(),
                                              .profileBundleJson = std::string(),
                                              .profileBundleLabel = std::string()});
    const SaveOutcome saved = co_await saveChanges();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile("deviceProfileBundleCleared");
    finishChange(saved);
}

void HostState::storeDeviceBundle(std::string_view deviceId, const ProfileBundle &bundle, std::vector<Profile> profiles)
{
    std::optional<std::string> preferred = m_devices.assignedProfileId(deviceId);
    if (!preferred)
        preferred = bundle.activeProfileId;
    ProfileBundle stored = bundle;
    stored.activeProfileId = resolveActiveProfileId(preferred, profiles);
    stored.profiles = std::move(profiles);
    stored.exportedAt = m_timers.now();
    m_devices.replace(deviceId, DeviceChanges{.assignedProfileId = stored.activeProfileId.value_or(""),
                                              .profileBundleJson = stored.toJsonString()});
}

QCoro::Task<void> HostState::updateDeviceBundleProfile(std::string deviceId, Profile profile)
{
    if (!m_devices.contains(deviceId))
        co_return;
    const ProfileBundle bundle = buildProfileBundleForDevice(deviceId);
    std::vector<Profile> profiles = bundle.profiles;
    if (Profile *existing = findProfile(profiles, profile.id))
        *existing = std::move(profile);
    storeDeviceBundle(deviceId, bundle, std::move(profiles));
    const SaveOutcome saved = co_await saveChanges();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile();
    finishChange(saved);
}

// --- The phone's profile messages ------------------------------------------------------------

void HostState::handleSyncSettings(const DataChannelMessage &message)
{
    try {
        // A phone may only choose which profile it stands on; a "profile" it sends is not
        // written into the host (the system's own phone never sends one).
        // JSON null is no choice; read as text it would be "null" and name no profile.
        const bool nullId = message.data.is_object() && message.data.contains("activeProfileId")
                            && message.data.at("activeProfileId").is_null();
        const std::string activeProfileId = nullId ? std::string() : trimmedTextOf(message.data, "activeProfileId");
        if (!activeProfileId.empty() && m_currentDeviceId)
            startDetached(setDeviceAssignedProfile(*m_currentDeviceId, activeProfileId), kTag);
    } catch (const std::exception &error) {
        logLine(kTag, std::string("Error handling syncSettings message: ") + error.what());
    }
}

// --- Workspace export and merges -------------------------------------------------------------

Json HostState::buildWorkspaceExport() const
{
    return bruneld::buildWorkspaceExport(m_profiles, m_devices.all(), m_timers.now());
}

QCoro::Task<void> HostState::mergeProfileBundle(ProfileBundle bundle)
{
    auto merged = mergeProfilesFromBundle(m_profiles, bundle);
    if (!merged)
        co_return;
    m_profiles = std::move(*merged);
    bumpRevision();
    pushProfileToMobile("profileBundleMerged");
    finishChange(co_await saveChanges());
}

QCoro::Task<void> HostState::mergeWorkspaceExport(Json document)
{
    // Read against the devices as they are now and applied at once, so a failing document
    // changes nothing and devices added meanwhile are not lost.
    WorkspaceImport imported = readWorkspaceImport(document, m_devices.all(), m_timers.now());
    auto merged = mergeProfilesFromBundle(m_profiles, imported.bundle);
    if (merged) {
        m_profiles = std::move(*merged);
        bumpRevision();
        pushProfileToMobile("profileBundleMerged");
    }
    if (imported.devices)
        m_devices.replaceAll(std::move(*imported.devices));
    if (!merged && !imported.devices)
        co_return;
    // A served phone that the document no longer trusts loses its session, as on revoke.
    if (m_currentDeviceId) {
        const Device *served = deviceById(m_currentDeviceId);
        if (!served || served->trustLevel != TrustLevel::trusted)
            co_await resetCurrentClientSession();
    }
    const SaveOutcome saved = co_await saveChanges();
    if (imported.devices)
        pushProfileToMobile("workspaceImported");
    finishChange(saved);
}

// --- The profiles folder ---------------------------------------------------------------------

int HostState::startProfileFolderSync(const QString &folder)
{
    m_folderSync = std::make_unique<ProfileFolderSync>(
        m_timers, [this](const ProfileFolderReload &reload) { applyFolderReload(reload); });
    return m_folderSync->start(folder);
}

void HostState::applyFolderReload(const ProfileFolderReload &reload)
{
    std::erase_if(m_profiles, [&](const Profile &profile) {
        return std::find(reload.removedIds.begin(), reload.removedIds.end(), profile.id) != reload.removedIds.end();
    });
    for (const Profile &profile : reload.loaded)
        replaceOrAppend(m_profiles, profile);
    bumpRevision();
    pushProfileToMobile("profilesFolderChanged");
    startDetached(finishFolderReload(reload.removedIds), kTag);
}

QCoro::Task<void> HostState::finishFolderReload(std::vector<std::string> removedIds)
{
    for (std::string &id : removedIds)
        co_await deleteStoredProfile(std::move(id));
    finishChange(co_await saveChanges());
}

} // namespace bruneld
