#pragma once

// Readers of a countdown timer action's payload and of the runtime values ("runtimeRemainingSeconds",
// "runtimeIsRunning", "runtimeIsFinished", "runtimeAwaitingTapReset") that the host merges into it.
// Both roles read timers through here.

#include "domain/json.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bruneld {

inline constexpr int maxTimerSeconds = 86400;

// Key of one timer's runtime state: profile id, "::", action id.
std::string timerProfileActionKey(std::string_view profileId, std::string_view actionId);

// "tap" when "resetMode" is exactly "tap" (after trimming), else "auto".
std::string timerResetMode(const Json &payload);

// A duration in whole seconds, 0..86400: an integer as it is, another number rounded halves away
// from zero, numeric text; anything unreadable (or a missing value, nullptr) gives the fallback,
// itself clamped to 0..86400.
int parseTimerDurationSeconds(const Json *value, std::int64_t fallback = 60);

// "duration" of the payload.
int timerDurationSeconds(const Json &payload, std::int64_t fallback = 60);

// "runtimeRemainingSeconds" when the key is there (whatever it holds), else the duration.
int timerRemainingSeconds(const Json &payload, std::int64_t fallback = 60);

// Each is true only for the boolean true.
bool timerIsRunningPayload(const Json &payload);
bool timerIsFinishedPayload(const Json &payload);
bool timerAwaitsTapResetPayload(const Json &payload);

// A copy of the payload with the runtime map's entries set over it; the payload is untouched.
// A missing (nullptr), empty or non-object runtime gives a plain copy.
Json mergeTimerRuntimePayload(const Json &payload, const Json *runtime);

// "1:05:09", "5:09", "9"; negative seconds show as "0".
std::string formatTimerDisplay(std::int64_t seconds);

} // namespace bruneld
