/*
 * Reads and writes a versioned set of profiles as JSON and makes restamped copies of it. Both
 * writers go through one template, so a bundle and a list of shared profiles give the same text
 * for the same content. Reading from text first parses an object, then follows the same path as
 * reading from JSON, with Profile::fromJson called for each element.
 */
#include "domain/profile_bundle.h"

#include "domain/strict_json.h"

#include <utility>

namespace bruneld {

namespace {

constexpr std::string_view bundleRecord = "ProfileBundle";

// profileOf maps a list element to its Profile, which lets one body serve both plain values and
// shared pointers.
template <typename Profiles, typename ProfileOf>
Json bundleJson(std::int64_t version, TimePoint exportedAt, const std::optional<std::string> &activeProfileId,
                const Profiles &profiles, ProfileOf profileOf)
{
    Json json = Json::object();
    json["version"] = version;
    json["exportedAt"] = toEpochMs(exportedAt);
    // No active profile is written as null, so the key is present in either case.
    json["activeProfileId"] = activeProfileId ? Json(*activeProfileId) : Json(nullptr);
    Json list = Json::array();
    for (const auto &profile : profiles)
        list.push_back(profileOf(profile).toJson());
    json["profiles"] = std::move(list);
    return json;
}

} // namespace

Json ProfileBundle::toJson() const
{
    // The return type is spelled out because a lambda would otherwise return by value and copy
    // each profile with its actions.
    return bundleJson(version, exportedAt, activeProfileId, profiles,
                      [](const Profile &profile) -> const Profile & { return profile; });
}

std::string ProfileBundle::toJsonString() const
{
    return strict::compactText(toJson());
}

// The pointers in the list must not be null, as each one is dereferenced without a test.
std::string ProfileBundle::toJsonString(std::int64_t version, TimePoint exportedAt,
                                        const std::optional<std::string> &activeProfileId,
                                        const std::vector<std::shared_ptr<const Profile>> &profiles)
{
    return strict::compactText(
        bundleJson(version, exportedAt, activeProfileId, profiles,
                   [](const std::shared_ptr<const Profile> &profile) -> const Profile & { return *profile; }));
}

ProfileBundle ProfileBundle::fromJson(const Json &map, TimePoint now)
{
    using namespace strict;
    ProfileBundle bundle;
    bundle.version = integerOr(map, bundleRecord, "version", 1);
    bundle.exportedAt = timeOr(map, bundleRecord, "exportedAt", now);
    bundle.activeProfileId = optionalString(map, bundleRecord, "activeProfileId");
    if (const Json *list = optionalArray(map, bundleRecord, "profiles")) {
        bundle.profiles.reserve(list->size());
        for (const Json &element : *list) {
            if (!element.is_object())
                fail(bundleRecord, "profiles", "an array of objects");
            // The bundle and its profiles share one `now`, so those without a time of their own
            // all get the same one. An exception from one profile abandons the whole bundle.
            bundle.profiles.push_back(Profile::fromJson(element, now));
        }
    }
    return bundle;
}

ProfileBundle ProfileBundle::fromJsonString(std::string_view text, TimePoint now)
{
    return fromJson(strict::parseObject(text, bundleRecord), now);
}

ProfileBundle ProfileBundle::copyWith(TimePoint newExportedAt, ProfileBundleChanges changes) const
{
    ProfileBundle copy = *this;
    copy.exportedAt = newExportedAt;
    // With "a" as the old id, an untouched field gives "a", a cleared one gives none and "b" gives
    // "b".
    copy.activeProfileId = applied(changes.activeProfileId, activeProfileId);
    if (changes.profiles)
        copy.profiles = std::move(*changes.profiles);
    return copy;
}

} // namespace bruneld
