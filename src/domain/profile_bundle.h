#pragma once

#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/nullable.h"
#include "domain/profile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// Arguments of ProfileBundle::copyWith besides the export time: `cleared<std::string>` clears
// the active id, an empty field keeps the old value.
struct ProfileBundleChanges
{
    Nullable<std::string> activeProfileId{};
    std::optional<std::vector<Profile>> profiles{};
};

// A versioned set of profiles: the unit of profile files, per-device sets, the phone's cache
// and the import/export files. Writers use version 1 (device sets, phone cache) or 2 (single
// profile export); readers accept any integer.
struct ProfileBundle
{
    std::int64_t version = 1;
    TimePoint exportedAt{};
    std::optional<std::string> activeProfileId{};
    std::vector<Profile> profiles{};

    Json toJson() const;
    // Compact JSON text of toJson(), no white space.
    std::string toJsonString() const;
    // The same text for a bundle of shared profiles, without copying them into one first.
    static std::string toJsonString(std::int64_t version, TimePoint exportedAt,
                                    const std::optional<std::string> &activeProfileId,
                                    const std::vector<std::shared_ptr<const Profile>> &profiles);

    // Strict reads (throw RecordError); a missing time takes `now`.
    static ProfileBundle fromJson(const Json &map, TimePoint now);
    static ProfileBundle fromJsonString(std::string_view text, TimePoint now);

    // Every caller stamps a new export time; version never changes.
    ProfileBundle copyWith(TimePoint newExportedAt, ProfileBundleChanges changes = {}) const;

    bool operator==(const ProfileBundle &) const = default;
};

} // namespace bruneld
