#pragma once

// Strict readers for the record JSON forms: a key that is missing or null takes the fallback,
// any other value of the wrong type throws RecordError naming the record and the key.

#include "domain/enum_names.h"
#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/record_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld::strict {

// The key's value, or nullptr when it is missing or null. Throws when the map is no object.
const Json *valueOf(const Json &map, std::string_view record, std::string_view key);

[[noreturn]] void fail(std::string_view record, std::string_view key, std::string_view expected);

std::string requiredString(const Json &map, std::string_view record, std::string_view key);
std::string stringOr(const Json &map, std::string_view record, std::string_view key, std::string fallback);
std::optional<std::string> optionalString(const Json &map, std::string_view record, std::string_view key);

// JSON integers only (a real such as 3.0 or 1e2 fails); unsigned values beyond int64 fail.
std::int64_t requiredInteger(const Json &map, std::string_view record, std::string_view key);
std::int64_t integerOr(const Json &map, std::string_view record, std::string_view key, std::int64_t fallback);

bool boolOr(const Json &map, std::string_view record, std::string_view key, bool fallback);

// Epoch milliseconds; fails beyond ±8.64e15 ms (±100 million days), so every instant read
// converts to microseconds and to calendar dates without overflow.
TimePoint requiredTime(const Json &map, std::string_view record, std::string_view key);
TimePoint timeOr(const Json &map, std::string_view record, std::string_view key, TimePoint fallback);

// The array or object under the key, or nullptr when missing or null.
const Json *optionalArray(const Json &map, std::string_view record, std::string_view key);
const Json *optionalObject(const Json &map, std::string_view record, std::string_view key);

// A string naming a value of E exactly; missing, null, another type or an unknown name fails.
template <NamedEnum E>
E requiredEnum(const Json &map, std::string_view record, std::string_view key)
{
    const std::string text = requiredString(map, record, key);
    if (auto value = parseEnum<E>(text))
        return *value;
    fail(record, key, std::string("a name of ") + std::string(EnumTraits<E>::typeName));
}

// Like requiredEnum, but a missing or null key gives the fallback.
template <NamedEnum E>
E enumOr(const Json &map, std::string_view record, std::string_view key, E fallback)
{
    if (!valueOf(map, record, key))
        return fallback;
    return requiredEnum<E>(map, record, key);
}

// Parses text that must hold one JSON object; parser errors become RecordError.
Json parseObject(std::string_view text, std::string_view record);

// Compact JSON text; invalid UTF-8 in a string is replaced, never thrown.
std::string compactText(const Json &value);

} // namespace bruneld::strict
