/*
 * Keeps the host's profiles in one vector and raises the revision on each successful edit except a
 * full replacement; edits to a device's place go to the registry and leave the revision alone.
 * Device reads start at lookup, which pairs the host's list with what the registry holds for that
 * device, and bundleForDevice builds on it. An edit that stores a profile set for a device first
 * resolves the profile to stand on against the final list and only then writes the JSON, so the
 * active id inside the bundle and the assigned id agree.
 */
#include "state/host/profile_store.h"

#include "state/host/device_registry.h"
#include "state/host/profile_folder_sync.h"
#include "state/host/workspace_export.h"

#include <algorithm>
#include <utility>

namespace bruneld {

ProfileStore::ProfileStore(std::vector<Profile> profiles, SyncRevision revision, DeviceRegistry &devices,
                           std::function<TimePoint()> now)
    : m_profiles(std::move(profiles))
    , m_revision(revision)
    , m_devices(devices)
    , m_now(std::move(now))
{
}

const Profile *ProfileStore::find(std::string_view id) const
{
    return findProfile(m_profiles, id);
}

Profile *ProfileStore::findMutable(std::string_view id)
{
    // The cast takes off only the constness that as_const put on: m_profiles is not const in this
    // method. The pointer holds until the vector next grows, shrinks or is replaced.
    return const_cast<Profile *>(findProfile(std::as_const(m_profiles), id));
}

std::optional<Profile> ProfileStore::activeProfile() const
{
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(), [](const Profile &p) { return p.isPrimary; });
    // Gives a copy, so the caller's value outlives later changes to the list.
    return found == m_profiles.end() ? std::nullopt : std::optional<Profile>(*found);
}

void ProfileStore::bumpRevision()
{
    // Number and time change together: revision 7 becomes 8, stamped with the injected clock.
    m_revision = m_revision.copyWith(m_revision.revision + 1, m_now());
}

ProfileLookup ProfileStore::lookup(const DeviceId &deviceId) const
{
    // Without a device there is no own set or assignment to ask the registry for, so the lookup
    // stands on the host's list alone.
    if (!deviceId)
        return ProfileLookup(m_profiles, std::nullopt);
    return ProfileLookup(m_profiles, std::nullopt, m_devices.ownSet(*deviceId), m_devices.assignedProfileId(*deviceId));
}

ProfileBundle ProfileStore::bundle() const
{
    const auto active = activeProfile();
    return ProfileBundle{.version = 1,
                         .exportedAt = m_now(),
                         .activeProfileId = active ? std::optional<std::string>(active->id) : std::nullopt,
                         .profiles = m_profiles};
}

ProfileBundle ProfileStore::bundleForDevice(const DeviceId &deviceId) const
{
    const ProfileLookup found = lookup(deviceId);
    // A copy in both cases, so the two assignments below touch neither the stored set nor the
    // host's profiles. They replace the active id and export time that an own set was stored with.
    ProfileBundle result = found.hasOwnSet() ? *found.ownSet() : bundle();
    result.activeProfileId = found.activeProfileId();
    result.exportedAt = m_now();
    return result;
}

// --- The host's profiles ---------------------------------------------------------------------

void ProfileStore::replaceAll(std::vector<Profile> profiles)
{
    m_profiles = std::move(profiles);
}

void ProfileStore::add(Profile profile)
{
    m_profiles.push_back(std::move(profile));
    bumpRevision();
}

bool ProfileStore::update(Profile profile)
{
    // The id is read here, before the move below empties `profile`. The new value takes the old
    // one's place, so the display order stays.
    Profile *existing = findMutable(profile.id);
    if (!existing)
        return false;
    *existing = std::move(profile);
    bumpRevision();
    return true;
}

void ProfileStore::remove(std::string_view profileId)
{
    std::erase_if(m_profiles, [&](const Profile &profile) { return profile.id == profileId; });
    // The empty check has to come first: none_of is true for an empty list, and front() would then
    // have no element to give.
    if (!m_profiles.empty()
        && std::none_of(m_profiles.begin(), m_profiles.end(), [](const Profile &p) { return p.isPrimary; }))
        m_profiles.front().isPrimary = true;
    bumpRevision();
}

void ProfileStore::setActive(std::string_view profileId)
{
    for (Profile &profile : m_profiles)
        profile.isPrimary = profile.id == profileId;
    bumpRevision();
}

bool ProfileStore::merge(const ProfileBundle &incoming)
{
    // The merge result is a separate list, so m_profiles stays as it was until the merge is known
    // to have worked.
    auto merged = mergeProfilesFromBundle(m_profiles, incoming);
    if (!merged)
        return false;
    m_profiles = std::move(*merged);
    bumpRevision();
    return true;
}

void ProfileStore::applyFolderReload(const ProfileFolderReload &reload)
{
    // Removals go before the loaded profiles: an id found in both lists then ends up present, with
    // the loaded content.
    std::erase_if(m_profiles, [&](const Profile &profile) {
        return std::find(reload.removedIds.begin(), reload.removedIds.end(), profile.id) != reload.removedIds.end();
    });
    for (const Profile &profile : reload.loaded) {
        // Looked up afresh for each profile, since a push_back may have moved the storage. This
        // also lets a second file with the same id overwrite what the first one just added.
        if (Profile *existing = findMutable(profile.id))
            *existing = profile;
        else
            m_profiles.push_back(profile);
    }
    // One raise for the whole reload, however many profiles it touched.
    bumpRevision();
}

// --- A device's place ------------------------------------------------------------------------

bool ProfileStore::setDeviceAssignedProfile(std::string_view deviceId, std::string_view profileId)
{
    if (!m_devices.contains(deviceId))
        return false;
    const std::string id(deviceId);
    ProfileBundle seen = bundleForDevice(id);
    // Resolved against what this device sees, which may be its own set and not the host's list.
    // The resolved id is what gets stored, not the argument.
    const auto resolved = resolveActiveProfileId(std::string(profileId), seen.profiles);
    if (!resolved)
        return false;
    DeviceChanges changes{.assignedProfileId = *resolved};
    // Only a device with its own set gets a bundle written. Storing one for a device on the host's
    // list would freeze a copy there, and later host edits would no longer reach it.
    if (m_devices.ownSet(deviceId)) {
        seen.activeProfileId = resolved;
        changes.profileBundleJson = seen.toJsonString();
    }
    m_devices.replace(deviceId, changes);
    return true;
}

bool ProfileStore::assignProfileBundleToDevice(std::string_view deviceId, ProfileBundle given, std::string label)
{
    if (!m_devices.contains(deviceId))
        return false;
    // Both fields are set before toJsonString below, so the stored JSON carries them. With no id
    // to stand on, the assignment is written as an empty string.
    given.activeProfileId = resolveActiveProfileId(given.activeProfileId, given.profiles);
    given.exportedAt = m_now();
    m_devices.replace(deviceId, DeviceChanges{.assignedProfileId = given.activeProfileId.value_or(""),
                                              .profileBundleJson = given.toJsonString(),
                                              .profileBundleLabel = std::move(label)});
    return true;
}

bool ProfileStore::clearProfileBundleOverride(std::string_view deviceId)
{
    if (!m_devices.contains(deviceId))
        return false;
    const auto active = activeProfile();
    m_devices.replace(deviceId, DeviceChanges{.assignedProfileId = active ? active->id : std::string(),
                                              .profileBundleJson = std::string(),
                                              .profileBundleLabel = std::string()});
    return true;
}

void ProfileStore::storeDeviceBundle(std::string_view deviceId, const ProfileBundle &seen,
                                     std::vector<Profile> profiles)
{
    // The registry's assignment goes before the active id of the bundle the device saw. Callers
    // have already checked that the device exists.
    std::optional<std::string> preferred = m_devices.assignedProfileId(deviceId);
    if (!preferred)
        preferred = seen.activeProfileId;
    ProfileBundle stored = seen;
    // Must run before `profiles` is moved from on the next line, or it would resolve against an
    // emptied list.
    stored.activeProfileId = resolveActiveProfileId(preferred, profiles);
    stored.profiles = std::move(profiles);
    stored.exportedAt = m_now();
    m_devices.replace(deviceId, DeviceChanges{.assignedProfileId = stored.activeProfileId.value_or(""),
                                              .profileBundleJson = stored.toJsonString()});
}

bool ProfileStore::updateDeviceBundleProfile(std::string_view deviceId, Profile profile)
{
    if (!m_devices.contains(deviceId))
        return false;
    // For a device without its own set this is the host's bundle, so the edit gives the device a
    // full copy of that list and the host's own profiles stay unchanged.
    const ProfileBundle seen = bundleForDevice(std::string(deviceId));
    std::vector<Profile> profiles = seen.profiles;
    if (Profile *existing = const_cast<Profile *>(findProfile(std::as_const(profiles), profile.id)))
        *existing = std::move(profile);
    storeDeviceBundle(deviceId, seen, std::move(profiles));
    return true;
}

std::optional<std::string> ProfileStore::relativeProfileId(int delta, const DeviceId &deviceId) const
{
    const ProfileLookup found = lookup(deviceId);
    const std::vector<Profile> &profiles = found.profiles();
    if (profiles.empty())
        return std::nullopt;
    const std::string resolved = found.activeProfileId().value_or(profiles.front().id);
    const auto position =
        std::find_if(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == resolved; });
    // Signed, so that a negative delta is not turned into a huge unsigned number in the sum below.
    const auto count = static_cast<long long>(profiles.size());
    const long long index = position - profiles.begin();
    // The remainder of a negative number is negative in C++, hence the added count. With 3
    // profiles, index 0 and delta -1: -1 % 3 is -1, plus 3 is 2, the last one. From index 2, delta
    // 1 gives 0. An id not found has index 3, which counts like index 0.
    const long long next = ((index + delta) % count + count) % count;
    return profiles[static_cast<std::size_t>(next)].id;
}

} // namespace bruneld
