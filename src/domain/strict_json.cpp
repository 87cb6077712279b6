/*
 * Reads typed values out of a JSON object and reports a mismatch as a RecordError. The keyed
 * readers look their key up through valueOf, which folds missing and null into nullptr. The
 * required ones go through present, which throws at that point, while the others return their
 * fallback, nullopt or nullptr. Type checks run before the value is taken out, so a wrong type
 * ends in fail and not in an exception of the JSON library. parseObject leads from text to such an
 * object, and compactText leads back to text.
 */
#include "domain/strict_json.h"

#include "domain/json_text.h"

#include <limits>

namespace bruneld::strict {

namespace {

constexpr std::int64_t maxEpochMs = 8'640'000'000'000'000;

std::string quoted(std::string_view text)
{
    std::string result = "\"";
    result += text;
    result += '"';
    return result;
}

const Json &present(const Json &map, std::string_view record, std::string_view key)
{
    // A null value counts as absent here, so it fails with the same message as a missing key.
    const Json *value = valueOf(map, record, key);
    if (!value)
        fail(record, key, "present");
    return *value;
}

std::int64_t integerValue(const Json &value, std::string_view record, std::string_view key)
{
    // The unsigned case must come first: is_number_integer is also true for unsigned numbers, and
    // reading 9223372036854775808 straight into int64 would give a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            fail(record, key, "an integer in the 64-bit range");
        return std::int64_t(u);
    }
    if (!value.is_number_integer())
        fail(record, key, "an integer");
    return value.get<std::int64_t>();
}

TimePoint timeValue(const Json &value, std::string_view record, std::string_view key)
{
    const std::int64_t ms = integerValue(value, record, key);
    // Both limits themselves are accepted. The check comes before the conversion, so fromEpochMs
    // gets only values in range.
    if (ms > maxEpochMs || ms < -maxEpochMs)
        fail(record, key, "a time within the representable range");
    return fromEpochMs(ms);
}

} // namespace

// Builds one sentence from its parts: record Device, key name and "a string" give Device: "name"
// must be a string. An empty key means that the record's value as a whole is wrong.
void fail(std::string_view record, std::string_view key, std::string_view expected)
{
    std::string message(record);
    message += ": ";
    message += key.empty() ? std::string("the value") : quoted(key);
    message += " must be ";
    message += expected;
    throw RecordError(message);
}

const Json *valueOf(const Json &map, std::string_view record, std::string_view key)
{
    if (!map.is_object())
        fail(record, {}, "an object");
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    // The pointer leads into the map, so it is good only while the map lives and the entry stays
    // in place.
    return &*it;
}

std::string requiredString(const Json &map, std::string_view record, std::string_view key)
{
    const Json &value = present(map, record, key);
    if (!value.is_string())
        fail(record, key, "a string");
    return value.get<std::string>();
}

std::string stringOr(const Json &map, std::string_view record, std::string_view key, std::string fallback)
{
    // Only absence gives the fallback. A present value of another type still throws, in
    // requiredString.
    if (!valueOf(map, record, key))
        return fallback;
    return requiredString(map, record, key);
}

std::optional<std::string> optionalString(const Json &map, std::string_view record, std::string_view key)
{
    if (!valueOf(map, record, key))
        return std::nullopt;
    return requiredString(map, record, key);
}

std::int64_t requiredInteger(const Json &map, std::string_view record, std::string_view key)
{
    return integerValue(present(map, record, key), record, key);
}

std::int64_t integerOr(const Json &map, std::string_view record, std::string_view key, std::int64_t fallback)
{
    const Json *value = valueOf(map, record, key);
    return value ? integerValue(*value, record, key) : fallback;
}

bool boolOr(const Json &map, std::string_view record, std::string_view key, bool fallback)
{
    const Json *value = valueOf(map, record, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        fail(record, key, "a boolean");
    return value->get<bool>();
}

TimePoint requiredTime(const Json &map, std::string_view record, std::string_view key)
{
    return timeValue(present(map, record, key), record, key);
}

TimePoint timeOr(const Json &map, std::string_view record, std::string_view key, TimePoint fallback)
{
    const Json *value = valueOf(map, record, key);
    return value ? timeValue(*value, record, key) : fallback;
}

const Json *optionalArray(const Json &map, std::string_view record, std::string_view key)
{
    const Json *value = valueOf(map, record, key);
    if (value && !value->is_array())
        fail(record, key, "an array");
    return value;
}

const Json *optionalObject(const Json &map, std::string_view record, std::string_view key)
{
    const Json *value = valueOf(map, record, key);
    if (value && !value->is_object())
        fail(record, key, "an object");
    return value;
}

Json parseObject(std::string_view text, std::string_view record)
{
    Json root;
    try {
        root = parseJsonText(text);
    } catch (const JsonTextError &error) {
        // Callers then have a single exception type to catch; the parser's own text is kept after
        // the record name.
        throw RecordError(std::string(record) + ": " + error.what());
    }
    // Valid JSON need not be an object: [1] is an array, so the root's type is checked after
    // parsing.
    if (!root.is_object())
        fail(record, {}, "a JSON object");
    return root;
}

std::string compactText(const Json &value)
{
    // An indent of -1 puts everything on one line. The default error handler would throw on
    // invalid UTF-8, hence the explicit one.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace bruneld::strict
