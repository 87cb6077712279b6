#pragma once

// The profile store: the host's profiles in display order with the revision of what the phone
// was sent, and each device's place among the profiles it sees (its assigned profile and its
// own profile set, kept in the device registry). It holds the operations' rules and changes
// only memory: saving, pushing and notifying are the caller's. GUI thread only.

#include "domain/epoch_time.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/profile_lookup.h"
#include "domain/sync_revision.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class DeviceRegistry;
struct ProfileFolderReload;

// A device id where one may be missing (the host's own screens run without a device).
using DeviceId = std::optional<std::string>;

class ProfileStore final
{
public:
    // devices: where each device's assignment and own set live; must outlive the store.
    ProfileStore(std::vector<Profile> profiles, SyncRevision revision, DeviceRegistry &devices,
                 std::function<TimePoint()> now);

    const std::vector<Profile> &profiles() const { return m_profiles; }
    const SyncRevision &revision() const { return m_revision; }
    const Profile *find(std::string_view id) const;
    // The first primary profile; none when no profile is primary.
    std::optional<Profile> activeProfile() const;

    // The profiles, active profile and actions a device sees: its own set when it has one
    // that reads, even an empty one, else the host's.
    ProfileLookup lookup(const DeviceId &deviceId) const;
    // The host's profiles as a version-1 bundle, exported now.
    ProfileBundle bundle() const;
    // What profileSync sends the device: its own set or the host's, active id resolved.
    ProfileBundle bundleForDevice(const DeviceId &deviceId) const;

    // --- The host's profiles; every change raises the revision. ---
    void replaceAll(std::vector<Profile> profiles); // stored ones over the seed's; no revision
    void add(Profile profile);
    // False, changing nothing, for an id no profile has.
    bool update(Profile profile);
    // When none of the rest is primary the first becomes so. An unknown id still counts.
    void remove(std::string_view profileId);
    // An id matching no profile leaves no profile primary.
    void setActive(std::string_view profileId);
    // False, changing nothing, for a bundle without profiles.
    bool merge(const ProfileBundle &bundle);
    void applyFolderReload(const ProfileFolderReload &reload);

    // --- A device's place; no revision. False when nothing changed (unknown device, or a
    // device that sees no profile to stand on). ---
    bool setDeviceAssignedProfile(std::string_view deviceId, std::string_view profileId);
    bool assignProfileBundleToDevice(std::string_view deviceId, ProfileBundle bundle, std::string label);
    // The device then stands on the host's active profile.
    bool clearProfileBundleOverride(std::string_view deviceId);
    // Replaces the profile with that id inside what the device sees, as its own set.
    bool updateDeviceBundleProfile(std::string_view deviceId, Profile profile);

    // The profile `delta` steps from where the device (or the host) stands, wrapping at both
    // ends; none when it sees no profile.
    std::optional<std::string> relativeProfileId(int delta, const DeviceId &deviceId) const;

private:
    Profile *findMutable(std::string_view id);
    void bumpRevision();
    void storeDeviceBundle(std::string_view deviceId, const ProfileBundle &bundle, std::vector<Profile> profiles);

    std::vector<Profile> m_profiles;
    SyncRevision m_revision;
    DeviceRegistry &m_devices;
    std::function<TimePoint()> m_now;
};

} // namespace bruneld
