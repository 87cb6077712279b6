#pragma once

// Reading the bodies the host sends the phone on the data channel. A value of the wrong kind
// throws MobileBodyError, so the message is dropped before anything changes. The readers are
// pure: the profile sync's is run on a worker thread.

#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_bounds.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bruneld {

class MobileBodyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using ProfilePtr = std::shared_ptr<const Profile>;

// More than this many profiles or timer entries in one message is no host of ours.
inline constexpr std::size_t kMaxSyncedProfiles = 1000;
inline constexpr std::size_t kMaxSyncedTimers = 10000;
// Profile names and action labels and subtitles are cut to kMaxShownTextCharacters when read.
// Inline ("data:") images larger than the first, or beyond the second in all of one sync, are
// dropped when read: the tile shows its glyph instead. The host inlines files of up to 2 MiB,
// about 2.7 MiB as Base64.
inline constexpr std::size_t kMaxInlineImageBytes = 3 * 1024 * 1024;
inline constexpr std::size_t kMaxInlineImageBytesPerSync = 24 * 1024 * 1024;

struct InlineImageBounds
{
    std::size_t perImage = kMaxInlineImageBytes;
    std::size_t perSync = kMaxInlineImageBytesPerSync;
};

struct ProfileSyncBody
{
    // "activeProfileId" trimmed; "" when absent or null.
    std::string wantedProfileId{};
    // The "profiles" list, or the legacy single "profile"; nothing when neither is usable.
    std::optional<std::vector<ProfilePtr>> profiles{};
    bool singleProfile = false;
    // "revision" when it reads as an integer.
    std::optional<std::int64_t> revision{};
    // Inline images left out for their size.
    std::size_t droppedImages = 0;
};

// Throws MobileBodyError when "profiles" is no list or a profile does not read.
ProfileSyncBody readProfileSyncBody(const Json &body, TimePoint now, InlineImageBounds imageBounds = {});

struct TimerSyncEntry
{
    std::string key{}; // profile id "::" action id
    std::string profileId{};
    std::string actionId{};
    bool clear = false;
    Json runtime = Json::object(); // a map unless clear
};

struct TimerSyncBody
{
    bool replace = false;
    // Entries without both ids, or without a runtime map, are left out.
    std::vector<TimerSyncEntry> entries{};
};

// Throws MobileBodyError when "timers" is no list or an id is no text.
TimerSyncBody readTimerSyncBody(const Json &body);

struct ActionResultBody
{
    std::string actionId{};
    bool success = true;
    std::string message{};
};

// Throws MobileBodyError for a field that is neither of its kind nor null.
ActionResultBody readActionResultBody(const Json &body);

} // namespace bruneld
