#pragma once

// What the phone receives about profiles: the profileSync body, with local image icons inlined
// so the phone never needs the host's file system.

#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

inline constexpr std::int64_t maxInlineIconBytes = 2'097'152;

// "image/png" for "x.PNG" and the other icon types; nullopt for anything else.
std::optional<std::string> imageMimeTypeForPath(std::string_view path);

// "data:<type>;base64,<bytes>" for a local image of at most maxInlineIconBytes; nullopt (with a
// log line for a large or unreadable file) otherwise.
std::optional<std::string> tryBuildImageDataUri(std::string_view trimmedPath);

Json serializeActionForMobile(const ActionDefinition &action);
Json serializeProfileForMobile(const Profile &profile);

// The active profile within a list: none for an empty list; without a preference the first
// primary profile, else the first; a preference that names no profile gives the first.
std::optional<std::string> resolveActiveProfileId(const std::optional<std::string> &preferredId,
                                                  const std::vector<Profile> &profiles);

// {"profiles", "activeProfileId", "revision", "reason", "syncedAt"} in that order.
Json buildProfileSyncBody(const ProfileBundle &bundle, std::int64_t revision, std::string_view reason,
                          TimePoint syncedAt);

} // namespace bruneld
