// Arbitrary JSON through the strict record readers: each either throws RecordError or returns
// a record that survives its own JSON form as that form keeps it. A profile or action is also
// read as the phone reads a host's sync: its texts and inline images within the phone's bounds;
// and the text as the phone reads a host's timerSync and actionResult bodies.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "domain/action_definition.h"
#include "domain/json.h"
#include "domain/json_text.h"
#include "domain/json_values.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/record_error.h"
#include "domain/utf8_prefix.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "state/mobile/mobile_sync_bodies.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

const bruneld::TimePoint kNow = bruneld::fromEpochMs(1'700'000'000'000);

// The record readers are given what the product's reader makes of the text, and a text nested
// deeper than that reader takes is also given them through the library's own parse, so their
// recursion meets deeper values. That parse stays far shallower than a recursive copy can take,
// and its objects check each new key against all before it: beyond this many keys in all it
// would spend the input's time on itself.
constexpr std::size_t maxOwnParseDepth = 512;
constexpr std::size_t maxOwnParseKeys = 4096;

std::optional<bruneld::Json> ownParse(const std::string &text)
{
    try {
        return bruneld::parseJsonText(text);
    } catch (const bruneld::JsonTextError &error) {
        if (error.bound() != bruneld::JsonTextError::Bound::depth)
            return std::nullopt;
    }
    const bruneld::fuzz::JsonShape shape = bruneld::fuzz::jsonShape(text);
    if (shape.depth > maxOwnParseDepth || shape.keys > maxOwnParseKeys)
        return std::nullopt;
    bruneld::Json json = bruneld::Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// The JSON form writes a target only when it is not blank, so a blank one reads back as none.
bruneld::Profile asWritten(bruneld::Profile profile)
{
    if (bruneld::trimmed(profile.targetProcessName).empty())
        profile.targetProcessName.clear();
    if (bruneld::trimmed(profile.targetWindowTitle).empty())
        profile.targetWindowTitle.clear();
    return profile;
}

bruneld::ProfileBundle asWritten(bruneld::ProfileBundle bundle)
{
    for (bruneld::Profile &profile : bundle.profiles)
        profile = asWritten(std::move(profile));
    return bundle;
}

void checkAction(const bruneld::Json &json)
{
    bruneld::ActionDefinition action;
    try {
        action = bruneld::ActionDefinition::fromJson(json);
    } catch (const bruneld::RecordError &) {
        return;
    }
    FUZZ_CHECK(bruneld::ActionDefinition::fromJson(action.toJson()) == action);
    FUZZ_CHECK(action.columnSpan() >= 1 && action.rowSpan() >= 1);
}

void checkProfile(const bruneld::Json &json)
{
    bruneld::Profile profile;
    try {
        profile = bruneld::Profile::fromJson(json, kNow);
    } catch (const bruneld::RecordError &) {
        return;
    }
    FUZZ_CHECK(bruneld::Profile::fromJson(profile.toJson(), kNow) == asWritten(profile));
}

void checkBundle(std::string_view text)
{
    bruneld::ProfileBundle bundle;
    try {
        bundle = bruneld::ProfileBundle::fromJsonString(text, kNow);
    } catch (const bruneld::RecordError &) {
        return;
    }
    FUZZ_CHECK(bruneld::ProfileBundle::fromJsonString(bundle.toJsonString(), kNow) == asWritten(bundle));
}

bool withinShownLength(const std::string &text)
{
    return bruneld::utf8Prefix(text, bruneld::kMaxShownTextCharacters).size() == text.size();
}

// The phone's reader of a sync: either it throws MobileBodyError, or every text it keeps is
// short enough to lay out and every inline image within the bounds. The image bounds are the
// reader's own rule at sizes an input reaches (the product's are megabytes): each image kept is
// within its bound, all of them within the sync's, and every one left out is counted.
void checkPhoneSync(const bruneld::Json &profile)
{
    constexpr bruneld::InlineImageBounds bounds{.perImage = 16 * 1024, .perSync = 64 * 1024};
    bruneld::ProfileSyncBody body;
    try {
        body = bruneld::readProfileSyncBody(bruneld::Json{{"profiles", bruneld::Json::array({profile})}}, kNow, bounds);
    } catch (const bruneld::MobileBodyError &) {
        return;
    }
    FUZZ_CHECK(body.profiles && body.profiles->size() == 1);
    const bruneld::Profile &read = *body.profiles->front();
    FUZZ_CHECK(read.actions.size() <= bruneld::kMaxProfileActions);
    FUZZ_CHECK(withinShownLength(read.name));
    std::size_t imageBytes = 0;
    std::size_t kept = 0;
    for (const bruneld::ActionDefinition &action : read.actions) {
        FUZZ_CHECK(withinShownLength(action.label) && withinShownLength(action.subtitle));
        if (action.imagePath && action.imagePath->starts_with("data:")) {
            FUZZ_CHECK(action.imagePath->size() <= bounds.perImage);
            imageBytes += action.imagePath->size();
            ++kept;
        }
    }
    FUZZ_CHECK(imageBytes <= bounds.perSync);
    // The same sync read without bounds holds the images the host sent.
    const bruneld::ProfileSyncBody whole =
        bruneld::readProfileSyncBody(bruneld::Json{{"profiles", bruneld::Json::array({profile})}}, kNow,
                                     {.perImage = SIZE_MAX, .perSync = SIZE_MAX});
    FUZZ_CHECK(whole.droppedImages == 0);
    std::size_t given = 0;
    for (const bruneld::ActionDefinition &action : whole.profiles->front()->actions)
        given += action.imagePath && action.imagePath->starts_with("data:") ? 1 : 0;
    FUZZ_CHECK(kept + body.droppedImages == given);
}

// The phone's readers of a host's timerSync and actionResult bodies: MobileBodyError or entries
// with both ids, under the key they make, whose runtime merges into a payload as a map.
void checkPhoneBodies(const bruneld::Json &body)
{
    try {
        const bruneld::TimerSyncBody timers = bruneld::readTimerSyncBody(body);
        FUZZ_CHECK(timers.entries.size() <= bruneld::kMaxSyncedTimers);
        for (const bruneld::TimerSyncEntry &entry : timers.entries) {
            FUZZ_CHECK(!entry.profileId.empty() && !entry.actionId.empty());
            FUZZ_CHECK(entry.key == bruneld::timerProfileActionKey(entry.profileId, entry.actionId));
            FUZZ_CHECK(entry.clear || entry.runtime.is_object());
            FUZZ_CHECK(bruneld::mergeTimerRuntimePayload(bruneld::Json::object(), &entry.runtime).is_object());
        }
    } catch (const bruneld::MobileBodyError &) {
    }
    try {
        (void)bruneld::readActionResultBody(body);
    } catch (const bruneld::MobileBodyError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bruneld::fuzz::InputTimeBound bound;
    const std::string text = bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size));
    checkBundle(text);
    const std::optional<bruneld::Json> parsed = ownParse(text);
    if (!parsed)
        return 0;
    const bruneld::Json &json = *parsed;
    checkAction(json);
    checkProfile(json);
    checkPhoneSync(json);
    checkPhoneBodies(json);
    if (json.is_object() && !json.contains("actions"))
        checkPhoneSync(bruneld::Json{{"id", "p"}, {"actions", bruneld::Json::array({json})}});
    // A bundle's profiles and a profile's actions as records of their own.
    if (json.is_object()) {
        for (const char *key : {"profiles", "actions"}) {
            const auto list = json.find(key);
            if (list != json.end() && list->is_array())
                for (const bruneld::Json &item : *list) {
                    checkProfile(item);
                    checkAction(item);
                }
        }
    }
    return 0;
}
