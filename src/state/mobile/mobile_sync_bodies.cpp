/*
 * Turns the JSON bodies of profile, timer and action-result messages into structs, building the
 * whole result before returning it, so a throw leaves the caller with nothing half read. A body
 * that cannot be used, or one with too many elements, throws MobileBodyError, while an incomplete
 * timer entry or an oversized inline image is left out and reading goes on. A profile sync passes
 * one image budget through its profiles in list order, so earlier profiles have first claim on it.
 */
#include "state/mobile/mobile_sync_bodies.h"

#include "domain/json_values.h"
#include "shared/payloads/timer_runtime_payload.h"

#include <exception>

namespace bruneld {

namespace {

// Absent and null read as "", text and numbers as their text form, trimmed.
std::string idText(const Json &body, const char *key)
{
    const Json *value = findKey(body, key);
    if (!value || value->is_null())
        return {};
    // An id sent as the number 7 equals one sent as "7"; true, a list or a map throws below.
    if (value->is_string() || value->is_number())
        return readText(value, Trim::yes).value_or("");
    throw MobileBodyError(std::string("\"") + key + "\" is no text");
}

// Stricter than idText: a number throws too, and surrounding spaces are kept. Absent and null both
// give nothing, so the caller picks the default.
std::optional<std::string> optionalText(const Json &body, const char *key)
{
    const Json *value = findKey(body, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw MobileBodyError(std::string("\"") + key + "\" is no text");
    return value->get<std::string>();
}

struct ImageBudget
{
    std::size_t perImage;
    std::size_t bytesLeft;
    std::size_t dropped = 0;
};

// Drops inline images over their bound or beyond what is left of the sync's.
void boundInlineImages(Profile &profile, ImageBudget &budget)
{
    for (ActionDefinition &action : profile.actions) {
        if (!action.imagePath || !action.imagePath->starts_with("data:"))
            continue;
        // The length of the whole data URI, prefix and Base64 text included, not of the decoded
        // image.
        const std::size_t size = action.imagePath->size();
        // A dropped image costs nothing, so a smaller one after it can still fit: with perImage 3
        // and bytesLeft 5, sizes 3, 3, 2 keep the first, drop the second and keep the third.
        if (size <= budget.perImage && size <= budget.bytesLeft) {
            budget.bytesLeft -= size;
            continue;
        }
        action.imagePath.reset();
        ++budget.dropped;
    }
}

ProfilePtr readProfile(const Json &map, TimePoint now, ImageBudget &images)
{
    if (!map.is_object())
        throw MobileBodyError("a profile is no map");
    // Counted on the raw JSON, so an oversized profile is refused before its actions are built.
    if (profileActionCount(map) > kMaxProfileActions)
        throw MobileBodyError("a profile has " + tooManyActionsText());
    Profile profile;
    try {
        profile = Profile::fromJson(map, now);
    } catch (const std::exception &error) {
        throw MobileBodyError(std::string("a profile does not read: ") + error.what());
    }
    boundInlineImages(profile, images);
    cutProfileTexts(profile);
    return std::make_shared<const Profile>(std::move(profile));
}

} // namespace

ProfileSyncBody readProfileSyncBody(const Json &body, TimePoint now, InlineImageBounds imageBounds)
{
    ProfileSyncBody result;
    ImageBudget images{.perImage = imageBounds.perImage, .bytesLeft = imageBounds.perSync};
    result.wantedProfileId = idText(body, "activeProfileId");
    // A revision text that is no integer leaves the field empty instead of throwing, and the
    // profiles are still read.
    if (const Json *revision = findKey(body, "revision"); revision && !revision->is_null())
        if (const std::optional<std::string> text = readText(revision, Trim::no))
            result.revision = parseDecimalInteger(*text);
    // An empty list gives an empty vector, which is not the same as nothing. A "profiles" of null
    // throws and does not fall through to "profile".
    if (const Json *profiles = findKey(body, "profiles")) {
        if (!profiles->is_array())
            throw MobileBodyError("\"profiles\" is no list");
        if (profiles->size() > kMaxSyncedProfiles)
            throw MobileBodyError("more than " + std::to_string(kMaxSyncedProfiles) + " profiles");
        std::vector<ProfilePtr> read;
        read.reserve(profiles->size());
        for (const Json &element : *profiles)
            read.push_back(readProfile(element, now, images));
        result.profiles = std::move(read);
    } else if (const Json *single = findKey(body, "profile"); single && single->is_object()) {
        result.profiles = std::vector<ProfilePtr>{readProfile(*single, now, images)};
        result.singleProfile = true;
    }
    result.droppedImages = images.dropped;
    return result;
}

TimerSyncBody readTimerSyncBody(const Json &body)
{
    TimerSyncBody result;
    const Json *replace = findKey(body, "replace");
    // Only a literal true replaces; 1 or "true" leaves the body a partial update.
    result.replace = replace && replace->is_boolean() && replace->get<bool>();
    const Json *timers = findKey(body, "timers");
    // With "replace" true and no "timers", the body still empties the held timers when it is
    // applied.
    if (!timers)
        return result;
    if (!timers->is_array())
        throw MobileBodyError("\"timers\" is no list");
    if (timers->size() > kMaxSyncedTimers)
        throw MobileBodyError("more than " + std::to_string(kMaxSyncedTimers) + " timers");
    for (const Json &element : *timers) {
        if (!element.is_object())
            continue;
        TimerSyncEntry entry;
        // An id of the wrong kind fails the whole body here; an empty one only skips its entry.
        entry.profileId = idText(element, "profileId");
        entry.actionId = idText(element, "actionId");
        if (entry.profileId.empty() || entry.actionId.empty())
            continue;
        entry.key = timerProfileActionKey(entry.profileId, entry.actionId);
        const Json *clear = findKey(element, "clear");
        entry.clear = clear && clear->is_boolean() && clear->get<bool>();
        if (!entry.clear) {
            const Json *runtime = findKey(element, "runtime");
            if (!runtime || !runtime->is_object())
                continue;
            entry.runtime = *runtime;
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

ActionResultBody readActionResultBody(const Json &body)
{
    ActionResultBody result;
    result.actionId = optionalText(body, "actionId").value_or("");
    // Absent and null keep the default true, so only an explicit false reports a failure.
    if (const Json *success = findKey(body, "success"); success && !success->is_null()) {
        if (!success->is_boolean())
            throw MobileBodyError("\"success\" is no flag");
        result.success = success->get<bool>();
    }
    result.message = optionalText(body, "message").value_or("");
    return result;
}

} // namespace bruneld
