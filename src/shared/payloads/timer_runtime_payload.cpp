/*
 * Reads countdown timers out of action payloads and words their time for display.
 * mergeTimerRuntimePayload lays the runtime values over a copy of the action's payload; the
 * readers of the remaining time and of the flags then work on that result. Without a runtime value
 * the remaining time is the configured duration, and both pass through the same parser and bounds.
 */
#include "shared/payloads/timer_runtime_payload.h"

#include "domain/json_values.h"

#include <algorithm>
#include <cstdio>

namespace bruneld {

namespace {

// The text "true" and the number 1 count as false.
bool isTrue(const Json &payload, std::string_view key)
{
    const Json *value = findKey(payload, key);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace

std::string timerProfileActionKey(std::string_view profileId, std::string_view actionId)
{
    std::string key;
    key.reserve(profileId.size() + 2 + actionId.size());
    key.append(profileId).append("::").append(actionId);
    return key;
}

std::string timerResetMode(const Json &payload)
{
    return readText(payload, "resetMode", Trim::yes, "") == "tap" ? "tap" : "auto";
}

int parseTimerDurationSeconds(const Json *value, std::int64_t fallback)
{
    // The fallback goes through the clamp below as well, so a fallback of -1 gives 0.
    const std::int64_t seconds = readLenientInteger(value).value_or(fallback);
    return int(std::clamp<std::int64_t>(seconds, 0, maxTimerSeconds));
}

int timerDurationSeconds(const Json &payload, std::int64_t fallback)
{
    return parseTimerDurationSeconds(findKey(payload, "duration"), fallback);
}

int timerRemainingSeconds(const Json &payload, std::int64_t fallback)
{
    // The key's presence decides, not its value: with "duration" 300 and an unreadable remaining
    // time, the result is the fallback of 60, not 300.
    if (const Json *remaining = findKey(payload, "runtimeRemainingSeconds"))
        return parseTimerDurationSeconds(remaining, fallback);
    return timerDurationSeconds(payload, fallback);
}

bool timerIsRunningPayload(const Json &payload)
{
    return isTrue(payload, "runtimeIsRunning");
}

bool timerIsFinishedPayload(const Json &payload)
{
    return isTrue(payload, "runtimeIsFinished");
}

bool timerAwaitsTapResetPayload(const Json &payload)
{
    return isTrue(payload, "runtimeAwaitingTapReset");
}

Json mergeTimerRuntimePayload(const Json &payload, const Json *runtime)
{
    // Keys cannot be set on a JSON array or text, so such a payload is replaced by an empty object
    // and the result holds only the runtime entries.
    Json merged = payload.is_object() ? payload : Json::object();
    if (runtime && runtime->is_object()) {
        // Entries replace whole top-level values; nested objects are not merged.
        for (const auto &[key, value] : runtime->items())
            merged[key] = value;
    }
    return merged;
}

std::string formatTimerDisplay(std::int64_t seconds)
{
    // 3909 seconds split into 1 h, 5 min and 9 s, giving "1:05:09"; 309 gives "5:09". Only the
    // units after the first are padded to two digits.
    const std::int64_t s = std::max<std::int64_t>(seconds, 0);
    const long long h = s / 3600;
    const int m = int((s % 3600) / 60);
    const int r = int(s % 60);
    char buffer[48];
    if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%lld:%02d:%02d", h, m, r);
    else if (m > 0)
        std::snprintf(buffer, sizeof buffer, "%d:%02d", m, r);
    else
        std::snprintf(buffer, sizeof buffer, "%d", r);
    return buffer;
}

} // namespace bruneld
