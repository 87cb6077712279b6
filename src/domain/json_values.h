#pragma once

// Lenient readers of JSON values: the one place that decides what a number, or a text that
// reads as one, is worth. Non-finite numbers are never readable.

#include "domain/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

// Text form of a value: a string as it is, integers as digits, reals as the shortest
// round-trip form (whole reals keep ".0"), booleans as true/false, null as "null",
// arrays and objects as compact JSON.
std::string textForm(const Json &value);

// Text form of payload[key]; nullopt when the key is missing (or the map is no object).
std::optional<std::string> textFormOf(const Json &map, std::string_view key);

// Halves away from zero, saturating at the int64 range; nullopt for NaN and infinities.
std::optional<std::int64_t> roundToInteger(double value);

// A whole decimal integer: optional surrounding white space, optional sign, digits only.
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

// A decimal number ("1.5", "-2", "3e2", surrounding white space allowed); finite only.
std::optional<double> parseDecimalNumber(std::string_view text);

// Integer as it is; another number rounded halves away from zero; anything else read from its
// text form as a whole decimal integer. A missing value (nullptr) reads as nothing.
std::optional<std::int64_t> readLenientInteger(const Json *value);

// Any number as a real; anything else read from its text form as a decimal number.
std::optional<double> readLenientNumber(const Json *value);

// Pointer to map[key], or nullptr when the map is no object or lacks the key.
const Json *findKey(const Json &map, std::string_view key);

// Text form of map[key] trimmed of white space; "" when missing.
std::string trimmedTextOf(const Json &map, std::string_view key);

std::string trimmed(std::string_view text);

} // namespace bruneld
