// Arbitrary JSON through the strict record readers: each either throws RecordError or returns
// a record that survives its own JSON form unchanged.

#include "fuzz_check.h"

#include "domain/action_definition.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/record_error.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

const bruneld::TimePoint kNow = bruneld::fromEpochMs(1'700'000'000'000);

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
    FUZZ_CHECK(bruneld::Profile::fromJson(profile.toJson(), kNow) == profile);
}

void checkBundle(std::string_view text)
{
    bruneld::ProfileBundle bundle;
    try {
        bundle = bruneld::ProfileBundle::fromJsonString(text, kNow);
    } catch (const bruneld::RecordError &) {
        return;
    }
    FUZZ_CHECK(bruneld::ProfileBundle::fromJsonString(bundle.toJsonString(), kNow) == bundle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkBundle(text);
    const bruneld::Json json = bruneld::Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        return 0;
    checkAction(json);
    checkProfile(json);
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
