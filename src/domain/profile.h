#pragma once

#include "domain/action_definition.h"
#include "domain/epoch_time.h"
#include "domain/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// Arguments of Profile::copyWith: an empty field keeps the old value (an empty string replaces).
struct ProfileChanges
{
    std::optional<std::string> name{};
    std::optional<std::vector<ActionDefinition>> actions{};
    std::optional<bool> isPrimary{};
    std::optional<std::int64_t> gridRows{};
    std::optional<std::int64_t> gridColumns{};
    std::optional<std::int64_t> currentPageNumber{};
    std::optional<std::string> targetProcessName{};
    std::optional<std::string> targetWindowTitle{};
    std::optional<bool> focusBeforeAction{};
    std::optional<TimePoint> updatedAt{};
};

// One deck: a grid of actions in a flat slot list
// (slot = page × gridRows × gridColumns + row × gridColumns + column). The grid numbers are kept
// as read; the layout functions guard against sizes below 1.
struct Profile
{
    std::string id{};
    std::string name{};
    std::vector<ActionDefinition> actions{};
    bool isPrimary = false;
    std::int64_t gridRows = 3;
    std::int64_t gridColumns = 5;
    std::int64_t currentPageNumber = 0;
    std::string targetProcessName{}; // "" for none
    std::string targetWindowTitle{}; // "" for none
    bool focusBeforeAction = true;
    TimePoint updatedAt{};

    Json toJson() const;
    // Strict read (throws RecordError); a missing "updatedAt" takes `now`.
    static Profile fromJson(const Json &map, TimePoint now);

    // id never changes here.
    Profile copyWith(ProfileChanges changes) const;

    bool operator==(const Profile &) const = default;
};

} // namespace bruneld
