#pragma once

// The profile a save of the profile dialog hands to the host state. Pure, no widgets.

#include "domain/epoch_time.h"
#include "domain/profile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

struct ProfileDialogValues
{
    std::string name{};
    std::string targetProcessName{};
    std::string targetWindowTitle{};
    std::vector<ActionDefinition> actions{};
    std::int64_t gridRows = 3;
    std::int64_t gridColumns = 5;
    bool focusBeforeAction = true;
};

// "prof-" and eight characters of a fresh UUID.
std::string newProfileId();

// The opening values: the profile's, or those of a new profile.
ProfileDialogValues profileDialogValues(const std::optional<Profile> &profile);

// Nothing when the trimmed name is empty. A new profile gets a fresh id, is not primary and
// starts at page 0. An edited one keeps its id; its primary flag and current page come from
// `current`, the host's profile with that id now (the dialog's copy may be stale), falling back
// to the edited profile's when the host no longer has it.
std::optional<Profile> saveProfileDialog(const std::optional<Profile> &edited, const ProfileDialogValues &values,
                                         const std::vector<Profile> &current, TimePoint now);

} // namespace bruneld
