#pragma once

// Lenient readers of JSON values: the one place that decides what a number, or a text that
// reads as one, is worth. Non-finite numbers are never readable.

#include "domain/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

// Whether a text read cuts white space off both ends.
enum class Trim : bool { no, yes };

// The one way a lenient reader takes a JSON value as text: a string as it is, integers as
// digits, reals as the shortest round-trip form (whole reals keep ".0"), booleans as
// true/false, arrays and objects as compact JSON. A missing value (nullptr) and JSON null are
// no text: null never reads as the word "null".
std::optional<std::string> readText(const Json *value, Trim trim);
// readText of map[key]; no text when the map is no object or lacks the key.
std::optional<std::string> readText(const Json &map, std::string_view key, Trim trim);
// readText of map[key], else the fallback (taken as it is).
std::string readText(const Json &map, std::string_view key, Trim trim, std::string_view fallback);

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

std::string trimmed(std::string_view text);

} // namespace bruneld
