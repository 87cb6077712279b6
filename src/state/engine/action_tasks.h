#pragma once

// Readers shared by the task interpreter: key sequences, whole-number options and the periodic
// interval.

#include "domain/json.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// Hotkeys of a key sequence: split at ",", trimmed, blanks dropped, at most `limit` kept.
std::vector<std::string> splitKeySequence(std::string_view sequence, std::size_t limit);

// map[key] as text read as a whole decimal number, clamped to min..max; `fallback` when the
// key is absent (or null) or the text is not a whole number.
std::int64_t wholeNumberOption(const Json &map, std::string_view key, std::int64_t fallback, std::int64_t min,
                               std::int64_t max);

// The tick interval of a periodic task from its "interval" in minutes (5 when absent or not a
// whole number). Zero or less runs once a second instead of spinning.
std::chrono::milliseconds periodicTaskInterval(const Json &task);

// A step timer's "duration" in seconds (60 when absent or not a whole number); zero or less
// fires at once.
std::chrono::milliseconds stepTimerDelay(const Json &task);

} // namespace bruneld
