#pragma once

// The workspace document (profiles and paired devices) and the rules for reading one back.
// Reading validates the whole document before the host changes anything.

#include "domain/device.h"
#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"

#include <optional>
#include <vector>

namespace bruneld {

// {"workspaceVersion": 2, "exportedAt", "activeProfileId", "profiles", "devices"}. Device
// secrets, last-seen and pairing times never leave the host.
Json buildWorkspaceExport(const std::vector<Profile> &profiles, const std::vector<Device> &devices, TimePoint now);

// The host's profiles after merging a bundle: same ids replaced in place, new ones appended, and
// the bundle's active id (when set) decides every isPrimary. Nullopt when the bundle holds no
// profiles (nothing to merge).
std::optional<std::vector<Profile>> mergeProfilesFromBundle(const std::vector<Profile> &profiles,
                                                            const ProfileBundle &bundle);

struct WorkspaceImport
{
    ProfileBundle bundle;                       // may hold no profiles
    std::optional<std::vector<Device>> devices; // the whole new device list; nullopt: no device changes
};

// Reads a workspace document against the host's current devices. Throws RecordError on any
// fault, before anything is applied. An import never raises trust: a device new to the host
// arrives at most pending and always offline; a known device keeps its own trust unless the
// document revokes it, and keeps its presence, times and secret.
WorkspaceImport readWorkspaceImport(const Json &document, const std::vector<Device> &currentDevices, TimePoint now);

// Whether an imported JSON object is a workspace (else it is read as a profile bundle).
bool isWorkspaceDocument(const Json &document);

} // namespace bruneld
