/*
 * Works out which profiles a device sees, which one is active and which action an id means.
 * ProfileLookup picks one list, the device's own set or the host's, and its searches run over that
 * list through the free functions. The active id is resolved anew on each call, from the assigned
 * profile first and then from the id that belongs to the chosen list.
 */
#include "domain/profile_lookup.h"

#include <algorithm>

namespace bruneld {

// For profiles a, b (primary) and c: no preference gives b, "c" gives c, and an unknown "x" gives
// a, not the primary b.
std::optional<std::string> resolveActiveProfileId(const std::optional<std::string> &preferredId,
                                                  const std::vector<Profile> &profiles)
{
    if (profiles.empty())
        return std::nullopt;
    if (!preferredId) {
        if (auto primary = primaryProfileId(profiles))
            return primary;
        return profiles.front().id;
    }
    if (findProfile(profiles, *preferredId))
        return *preferredId;
    return profiles.front().id;
}

std::optional<std::string> primaryProfileId(const std::vector<Profile> &profiles)
{
    const auto found = std::find_if(profiles.begin(), profiles.end(), [](const Profile &p) { return p.isPrimary; });
    return found == profiles.end() ? std::nullopt : std::optional<std::string>(found->id);
}

// The pointer leads into the caller's vector, so it must not be used after that vector is changed
// or destroyed. If two profiles share an id, the first one wins.
const Profile *findProfile(const std::vector<Profile> &profiles, std::string_view profileId)
{
    const auto found =
        std::find_if(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == profileId; });
    return found == profiles.end() ? nullptr : &*found;
}

const ActionDefinition *findAction(const Profile &profile, std::string_view actionId)
{
    const auto found = std::find_if(profile.actions.begin(), profile.actions.end(),
                                    [&](const ActionDefinition &action) { return action.id == actionId; });
    return found == profile.actions.end() ? nullptr : &*found;
}

// The host list is kept by address, so it must outlive this object. The primary id is looked up
// once, here; a later change of isPrimary is not noticed when no active id was given.
ProfileLookup::ProfileLookup(const std::vector<Profile> &hostProfiles, std::optional<std::string> hostActiveId,
                             std::shared_ptr<const ProfileBundle> ownSet, std::optional<std::string> assignedProfileId)
    : m_hostProfiles(&hostProfiles)
    , m_hostActiveId(hostActiveId ? std::move(hostActiveId) : primaryProfileId(hostProfiles))
    , m_ownSet(std::move(ownSet))
    , m_assignedProfileId(std::move(assignedProfileId))
{
}

const std::vector<Profile> &ProfileLookup::profiles() const
{
    // The own set replaces the host's list and is never merged with it; an empty own set therefore
    // shows nothing.
    return m_ownSet ? m_ownSet->profiles : *m_hostProfiles;
}

std::vector<std::string> ProfileLookup::profileIds() const
{
    std::vector<std::string> ids;
    for (const Profile &profile : profiles())
        ids.push_back(profile.id);
    return ids;
}

std::optional<std::string> ProfileLookup::activeProfileId() const
{
    std::optional<std::string> preferred = m_assignedProfileId;
    // An own set without an active id leaves this empty, and its own primary or first profile is
    // taken; the host's id is not used for it. An assigned id that is not in the list gives the
    // first profile, not the set's active one.
    if (!preferred)
        preferred = m_ownSet ? m_ownSet->activeProfileId : m_hostActiveId;
    return resolveActiveProfileId(preferred, profiles());
}

const Profile *ProfileLookup::activeProfile() const
{
    const auto id = activeProfileId();
    return id ? profileById(*id) : nullptr;
}

const Profile *ProfileLookup::profileById(std::string_view profileId) const
{
    return findProfile(profiles(), profileId);
}

const ActionDefinition *ProfileLookup::actionById(std::string_view actionId,
                                                  const std::optional<std::string> &profileId) const
{
    // A named profile that is not visible ends the search with null; falling back to the active
    // one could return a different action with the same id.
    const Profile *searched = profileId ? profileById(*profileId) : activeProfile();
    return searched ? findAction(*searched, actionId) : nullptr;
}

} // namespace bruneld
