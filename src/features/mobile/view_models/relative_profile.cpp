/*
 * Finds the neighbour of the active profile in list order, wrapping at both ends, and returns a
 * copy of it or nothing.
 */
#include "features/mobile/view_models/relative_profile.h"

#include <algorithm>

namespace bruneld {

std::optional<ProfilePreview> relativeProfileTarget(const std::vector<ProfilePreview> &profiles,
                                                    const std::string &activeProfileId, int step)
{
    if (activeProfileId.empty() || profiles.size() < 2)
        return std::nullopt;
    const auto found = std::find_if(profiles.begin(), profiles.end(),
                                    [&](const ProfilePreview &profile) { return profile.id == activeProfileId; });
    if (found == profiles.end())
        return std::nullopt;
    const auto count = std::ptrdiff_t(profiles.size());
    // The remainder takes the sign of its left side, so count is added before the second one:
    // index 0, step -1 and count 3 give -1, then 2.
    const std::ptrdiff_t target = (((found - profiles.begin()) + step) % count + count) % count;
    const ProfilePreview &profile = profiles[std::size_t(target)];
    // Compared by id, so a step that is a multiple of count gives nothing.
    if (profile.id == activeProfileId)
        return std::nullopt;
    return profile;
}

} // namespace bruneld
