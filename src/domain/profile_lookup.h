#pragma once

// Which profiles a device sees, where it stands among them and which action an id means. One
// rule for the action engine, the timers, the profileSync push and the host screens:
// a device with its own profile set, even an empty one, sees only that set; any other device,
// and the host's own screens, see the host's profiles.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// The active profile within a list: none for an empty list; without a preference the first
// primary profile, else the first; a preference that names no profile gives the first.
std::optional<std::string> resolveActiveProfileId(const std::optional<std::string> &preferredId,
                                                  const std::vector<Profile> &profiles);

// The first primary profile's id; none when no profile is primary.
std::optional<std::string> primaryProfileId(const std::vector<Profile> &profiles);

const Profile *findProfile(const std::vector<Profile> &profiles, std::string_view profileId);
const ActionDefinition *findAction(const Profile &profile, std::string_view actionId);

// A view over the host's profiles and one device's own set, valid while both are unchanged
// (it keeps the device's set alive, not the host's list). Cheap to make and copy.
class ProfileLookup final
{
public:
    // hostProfiles: the host's list; hostActiveId: the host's active profile id (none: the
    // first primary); ownSet: the device's own set when it has one that reads, possibly empty;
    // assignedProfileId: the profile the device was given, none when blank.
    ProfileLookup(const std::vector<Profile> &hostProfiles, std::optional<std::string> hostActiveId,
                  std::shared_ptr<const ProfileBundle> ownSet = {},
                  std::optional<std::string> assignedProfileId = std::nullopt);

    bool hasOwnSet() const { return m_ownSet != nullptr; }
    // The device's own set, or null.
    const std::shared_ptr<const ProfileBundle> &ownSet() const { return m_ownSet; }
    // The profiles the device sees, in stored order.
    const std::vector<Profile> &profiles() const;
    std::vector<std::string> profileIds() const;

    // The assigned profile, else the own set's active id (the host's active id without an own
    // set), resolved within profiles(); none when the device sees no profile.
    std::optional<std::string> activeProfileId() const;
    const Profile *activeProfile() const;
    // Only among profiles().
    const Profile *profileById(std::string_view profileId) const;
    // In the given profile when one is named (none when the device does not see it), else in
    // the active profile. Never outside profiles().
    const ActionDefinition *actionById(std::string_view actionId,
                                       const std::optional<std::string> &profileId = std::nullopt) const;

private:
    const std::vector<Profile> *m_hostProfiles;
    std::optional<std::string> m_hostActiveId;
    std::shared_ptr<const ProfileBundle> m_ownSet;
    std::optional<std::string> m_assignedProfileId;
};

} // namespace bruneld
