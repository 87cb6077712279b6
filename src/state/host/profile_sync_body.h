#pragma once

// What the phone receives about profiles: the profileSync body, with local image icons inlined
// so the phone never needs the host's file system.

#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/profile_lookup.h" // resolveActiveProfileId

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

class IconCache;

// With a cache, an icon file is read and encoded only when it is new or has changed.
Json serializeActionForMobile(const ActionDefinition &action, IconCache *icons = nullptr);
Json serializeProfileForMobile(const Profile &profile, IconCache *icons = nullptr);

// {"profiles", "activeProfileId", "revision", "reason", "syncedAt"} in that order.
Json buildProfileSyncBody(const ProfileBundle &bundle, std::int64_t revision, std::string_view reason,
                          TimePoint syncedAt, IconCache *icons = nullptr);

} // namespace bruneld
