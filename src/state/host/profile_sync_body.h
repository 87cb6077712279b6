#pragma once

// What the phone receives about profiles: the profileSync body, with local image icons inlined
// so the phone never needs the host's file system.

#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/profile_lookup.h" // resolveActiveProfileId
#include "infrastructure/signaling/encoded_text.h"

#include "state/host/icon_cache.h"

#include <cstdint>
#include <map>
#include <memory>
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

// With a cache, an icon file is read and encoded only when it is new or has changed.
Json serializeActionForMobile(const ActionDefinition &action, IconCache *icons = nullptr);
Json serializeProfileForMobile(const Profile &profile, IconCache *icons = nullptr);

// {"profiles", "activeProfileId", "revision", "reason", "syncedAt"} in that order.
Json buildProfileSyncBody(const ProfileBundle &bundle, std::int64_t revision, std::string_view reason,
                          TimePoint syncedAt, IconCache *icons = nullptr);

// The wire text of a profileSync message, byte for byte what
// DataChannelMessage{profileSync, buildProfileSyncBody(...)}.encode() gives, built without the
// whole body as one JSON value: each profile's encoded part is kept and used again while the
// profile and its icon files are unchanged, so a push after one edit encodes one profile. The
// text comes in shared pieces (the parts, and each icon's data URI as the icon cache holds it),
// so it is never copied into one string. One thread at a time.
class ProfileSyncEncoder final
{
public:
    explicit ProfileSyncEncoder(std::size_t maxIconBytes = IconCache::defaultMaxBytes) : m_icons(maxIconBytes) {}

    EncodedText encode(const ProfileBundle &bundle, std::int64_t revision, std::string_view reason, TimePoint syncedAt);

private:
    // The tests' reads of the inner parts.
    friend struct ProfileSyncEncoderParts;
    const IconCache &icons() const { return m_icons; }
    // Profile parts encoded anew so far.
    std::int64_t partsEncoded() const { return m_partsEncoded; }

    struct Part
    {
        Profile profile;
        // Every local icon path of the profile with what the cache gave for it.
        std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> icons;
        EncodedText text;
    };

    const Part &partFor(const Profile &profile,
                        std::map<std::string, std::shared_ptr<const std::string>, std::less<>> &seen);
    std::shared_ptr<const std::string> iconFor(
        const std::string &path, std::map<std::string, std::shared_ptr<const std::string>, std::less<>> &seen);

    IconCache m_icons;
    std::map<std::string, Part, std::less<>> m_parts; // by profile id, those of the last bundle
    std::int64_t m_partsEncoded = 0;
};

} // namespace bruneld
