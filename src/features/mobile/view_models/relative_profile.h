#pragma once

#include "shared/payloads/dashboard_records.h"

#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// The profile a step of +1 or -1 from the active one lands on, wrapping at both ends; nothing
// without an active profile, with fewer than two profiles, when the active one is not in the
// list, or when the step lands on the active profile again.
std::optional<ProfilePreview> relativeProfileTarget(const std::vector<ProfilePreview> &profiles,
                                                    const std::string &activeProfileId, int step);

} // namespace bruneld
