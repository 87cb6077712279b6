// The profile store: the host's profiles, the per-device profile sets, the profileSync push,
// the phone's profile messages, workspace merges and the profiles folder.

#include "state/host_state.h"

#include "domain/json_values.h"
#include "shared/detached_task.h"
#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/action_engine.h"
#include "state/workspace_store.h"
#include "state/profile_folder_sync.h"
#include "state/profile_sync_body.h"
#include "state/timer_actions.h"
#include "state/workspace_export.h"

#include <algorithm>
#include <exception>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

Profile *findProfile(std::vector<Profile> &profiles, std::string_view id)
{
    const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == id; });
    return found == profiles.end() ? nullptr : &*found;
}

const Profile *findProfile(const std::vector<Profile> &profiles, const std::optional<std::string> &id)
{
    if (!id)
        return nullptr;
    const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == *id; });
    return found == profiles.end() ? nullptr : &*found;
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

std::optional<std::string> HostState::deviceAssignedProfileId(std::string_view deviceId) const
{
    const int index = deviceIndex(deviceId);
    if (index < 0)
        return std::nullopt;
    const std::string id{trimmed(m_devices[static_cast<std::size_t>(index)].assignedProfileId)};
    return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

std::optional<ProfileBundle> HostState::deviceProfileBundle(std::string_view deviceId) const
{
    const int index = deviceIndex(deviceId);
    if (index < 0)
        return std::nullopt;
    const std::string &text = m_devices[static_cast<std::size_t>(index)].profileBundleJson;
    if (trimmed(text).empty())
        return std::nullopt;
    try {
        return ProfileBundle::fromJsonString(text, m_timers.now());
    } catch (const std::exception &error) {
        logLine(kTag, "Could not parse device bundle for " + std::string(deviceId) + ": " + error.what());
        return std::nullopt;
    }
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
    std::optional<ProfileBundle> own = deviceId ? deviceProfileBundle(*deviceId) : std::nullopt;
    ProfileBundle bundle = own ? std::move(*own) : buildProfileBundle();
    std::optional<std::string> preferred = deviceId ? deviceAssignedProfileId(*deviceId) : std::nullopt;
    if (!preferred)
        preferred = bundle.activeProfileId;
    bundle.activeProfileId = resolveActiveProfileId(preferred, bundle.profiles);
    bundle.exportedAt = m_timers.now();
    return bundle;
}

std::vector<Profile> HostState::profileOptionsForDevice(const std::string &deviceId) const
{
    return buildProfileBundleForDevice(deviceId).profiles;
}

std::vector<Profile> HostState::profilesForDevice(const DeviceId &deviceId) const
{
    // A device with a readable set of its own sees only that set, even an empty one: it must
    // not reach the host's profiles through action lookups.
    if (deviceId) {
        if (auto own = deviceProfileBundle(*deviceId))
            return std::move(own->profiles);
    }
    return m_profiles;
}

std::optional<Profile> HostState::activeProfileForDevice(const DeviceId &deviceId) const
{
    const std::vector<Profile> profiles = profilesForDevice(deviceId);
    std::optional<std::string> preferred = deviceId ? deviceAssignedProfileId(*deviceId) : std::nullopt;
    if (!preferred) {
        if (const auto active = activeProfile())
            preferred = active->id;
    }
    const Profile *found = findProfile(profiles, resolveActiveProfileId(preferred, profiles));
    return found ? std::optional<Profile>(*found) : std::nullopt;
}

std::vector<std::string> HostState::bundleProfileIdsForDevice(const DeviceId &deviceId) const
{
    std::vector<std::string> ids;
    for (const Profile &profile : buildProfileBundleForDevice(deviceId).profiles)
        ids.push_back(profile.id);
    return ids;
}

std::optional<ActionDefinition> HostState::findActionById(const std::string &actionId,
                                                          const std::optional<Profile> &profile,
                                                          const DeviceId &deviceId) const
{
    std::optional<Profile> searched = profile;
    if (!searched)
        searched = activeProfileForDevice(deviceId);
    // A device with its own set finds nothing outside it, so no fall-back for it.
    if (!searched && !(deviceId && deviceProfileBundle(*deviceId)))
        searched = activeProfile();
    if (!searched)
        return std::nullopt;
    const auto found = std::find_if(searched->actions.begin(), searched->actions.end(),
                                    [&](const ActionDefinition &action) { return action.id == actionId; });
    return found == searched->actions.end() ? std::nullopt : std::optional<ActionDefinition>(*found);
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
    const ProfileBundle bundle = buildProfileBundleForDevice(m_currentDeviceId);
    const std::string target = m_currentDeviceId.value_or("default");
    if (!sendData(DataMessageType::profileSync,
                  buildProfileSyncBody(bundle, m_syncRevision.revision, reason, m_timers.now()))) {
        logLine(kTag, "Could not send profileSync to mobile for " + target);
        return;
    }
    m_engine->timerActions().pushTimerStatesToMobile();
    logLine(kTag, "Pushed " + std::to_string(bundle.profiles.size()) + " profile(s) to mobile for " + target);
}

// --- Host profiles ---------------------------------------------------------------------------

QCoro::Task<void> HostState::addProfile(Profile profile)
{
    m_profiles.push_back(std::move(profile));
    bumpRevision();
    pushProfileToMobile("profileAdded");
    co_await persistState();
    notify();
}

QCoro::Task<void> HostState::updateProfile(Profile profile)
{
    Profile *existing = findProfile(m_profiles, profile.id);
    if (!existing)
        co_return;
    *existing = std::move(profile);
    bumpRevision();
    pushProfileToMobile("profileUpdated");
    co_await persistState();
    notify();
}

QCoro::Task<void> HostState::deleteStoredProfile(std::string profileId)
{
    if (m_database)
        co_await m_database->deleteProfile(std::move(profileId));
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
    co_await persistState();
    notify();
}

QCoro::Task<void> HostState::setActiveProfile(std::string profileId)
{
    for (Profile &profile : m_profiles)
        profile.isPrimary = profile.id == profileId;
    bumpRevision();
    pushProfileToMobile("activeProfileChanged");
    co_await persistState();
    notify();
}

QCoro::Task<void> HostState::switchProfileRelative(int delta, DeviceId deviceId)
{
    const std::vector<Profile> profiles = profilesForDevice(deviceId);
    if (profiles.empty())
        co_return;
    std::optional<std::string> current = deviceId ? deviceAssignedProfileId(*deviceId) : std::nullopt;
    if (!current) {
        if (const auto active = activeProfile())
            current = active->id;
    }
    const std::string resolved = resolveActiveProfileId(current, profiles).value_or(profiles.front().id);
    const auto position = std::find_if(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == resolved; });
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
    if (deviceIndex(deviceId) < 0)
        co_return;
    ProfileBundle bundle = buildProfileBundleForDevice(deviceId);
    const auto resolved = resolveActiveProfileId(profileId, bundle.profiles);
    if (!resolved)
        co_return;
    DeviceChanges changes{.assignedProfileId = *resolved};
    if (hasDeviceBundleOverride(deviceId)) {
        bundle.activeProfileId = resolved;
        changes.profileBundleJson = bundle.toJsonString();
    }
    replaceDevice(deviceId, changes);
    co_await persistState();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile("deviceActiveProfileChanged");
    notify();
}

QCoro::Task<void> HostState::assignProfileBundleToDevice(std::string deviceId, ProfileBundle bundle, std::string label)
{
    if (deviceIndex(deviceId) < 0)
        co_return;
    bundle.activeProfileId = resolveActiveProfileId(bundle.activeProfileId, bundle.profiles);
    bundle.exportedAt = m_timers.now();
    replaceDevice(deviceId, DeviceChanges{.assignedProfileId = bundle.activeProfileId.value_or(""),
                                          .profileBundleJson = bundle.toJsonString(),
                                          .profileBundleLabel = std::move(label)});
    co_await persistState();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile("deviceProfileBundleAssigned");
    notify();
}

QCoro::Task<void> HostState::clearProfileBundleOverride(std::string deviceId)
{
    if (deviceIndex(deviceId) < 0)
        co_return;
    const auto active = activeProfile();
    replaceDevice(deviceId, DeviceChanges{.assignedProfileId = active ? active->id : std::string(),
                                          .profileBundleJson = std::string(),
                                          .profileBundleLabel = std::string()});
    co_await persistState();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile("deviceProfileBundleCleared");
    notify();
}

void HostState::storeDeviceBundle(std::string_view deviceId, const ProfileBundle &bundle, std::vector<Profile> profiles)
{
    std::optional<std::string> preferred = deviceAssignedProfileId(deviceId);
    if (!preferred)
        preferred = bundle.activeProfileId;
    ProfileBundle stored = bundle;
    stored.activeProfileId = resolveActiveProfileId(preferred, profiles);
    stored.profiles = std::move(profiles);
    stored.exportedAt = m_timers.now();
    replaceDevice(deviceId, DeviceChanges{.assignedProfileId = stored.activeProfileId.value_or(""),
                                          .profileBundleJson = stored.toJsonString()});
}

QCoro::Task<void> HostState::updateDeviceBundleProfile(std::string deviceId, Profile profile)
{
    if (deviceIndex(deviceId) < 0)
        co_return;
    const ProfileBundle bundle = buildProfileBundleForDevice(deviceId);
    std::vector<Profile> profiles = bundle.profiles;
    if (Profile *existing = findProfile(profiles, profile.id))
        *existing = std::move(profile);
    storeDeviceBundle(deviceId, bundle, std::move(profiles));
    co_await persistState();
    if (m_currentDeviceId == deviceId)
        pushProfileToMobile();
    notify();
}

// --- The phone's profile messages ------------------------------------------------------------

void HostState::handleSyncSettings(const DataChannelMessage &message)
{
    try {
        // A phone may only choose which profile it stands on; a "profile" it sends is not
        // written into the host (the system's own phone never sends one).
        const std::string activeProfileId = trimmedTextOf(message.data, "activeProfileId");
        if (!activeProfileId.empty() && m_currentDeviceId)
            startDetached(setDeviceAssignedProfile(*m_currentDeviceId, activeProfileId), kTag);
    } catch (const std::exception &error) {
        logLine(kTag, std::string("Error handling syncSettings message: ") + error.what());
    }
}

// --- Workspace export and merges -------------------------------------------------------------

Json HostState::buildWorkspaceExport() const
{
    return bruneld::buildWorkspaceExport(m_profiles, m_devices, m_timers.now());
}

QCoro::Task<void> HostState::mergeProfileBundle(ProfileBundle bundle)
{
    auto merged = mergeProfilesFromBundle(m_profiles, bundle);
    if (!merged)
        co_return;
    m_profiles = std::move(*merged);
    bumpRevision();
    pushProfileToMobile("profileBundleMerged");
    co_await persistState();
    notify();
}

QCoro::Task<void> HostState::mergeWorkspaceExport(Json document)
{
    // Read against the devices as they are now and applied at once, so a failing document
    // changes nothing and devices added meanwhile are not lost.
    WorkspaceImport imported = readWorkspaceImport(document, m_devices, m_timers.now());
    auto merged = mergeProfilesFromBundle(m_profiles, imported.bundle);
    if (merged) {
        m_profiles = std::move(*merged);
        bumpRevision();
        pushProfileToMobile("profileBundleMerged");
    }
    if (imported.devices)
        m_devices = std::move(*imported.devices);
    if (!merged && !imported.devices)
        co_return;
    // A served phone that the document no longer trusts loses its session, as on revoke.
    if (m_currentDeviceId) {
        const Device *served = deviceById(m_currentDeviceId);
        if (!served || served->trustLevel != TrustLevel::trusted)
            co_await resetCurrentClientSession();
    }
    co_await persistState();
    if (imported.devices)
        pushProfileToMobile("workspaceImported");
    notify();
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
    co_await persistState();
    notify();
}

} // namespace bruneld
