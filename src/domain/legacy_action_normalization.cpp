#include "domain/legacy_action_normalization.h"

#include "domain/json_values.h"

#include <algorithm>
#include <cctype>

namespace bruneld {

namespace {

constexpr std::int64_t volumeDownIcon = 0xF4A5;
constexpr std::int64_t volumeMuteIcon = 0xF4A7;
constexpr std::int64_t volumeUpIcon = 0xF4A8;
constexpr std::int64_t maxRepeat = 20;

std::string asciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A null value counts as missing: it names no volume value.
std::string trimmedValueText(const Json &payload, std::string_view key)
{
    return readText(payload, key, Trim::yes, "");
}

ActionDefinition volumeFromKnob(const ActionDefinition &action)
{
    const std::optional<std::int64_t> stepSize = readLenientInteger(findKey(action.payload, "stepSize"));

    std::string value = trimmedValueText(action.payload, "tapValue");
    if (value.empty())
        value = trimmedValueText(action.payload, "value");
    if (value.empty())
        value = "mute";

    Json payload = Json::object();
    payload["value"] = value;
    if ((value == "up" || value == "down") && stepSize && *stepSize > 1)
        payload["repeat"] = std::min(*stepSize, maxRepeat);

    ActionChanges changes;
    if (asciiLower(trimmed(action.label)) == "volume knob")
        changes.label = "Volume Control";
    if (trimmed(action.subtitle) == "ドラッグで音量調整")
        changes.subtitle = "システム音量";
    changes.iconCodePoint = value == "down" ? volumeDownIcon : value == "mute" ? volumeMuteIcon : volumeUpIcon;
    changes.kind = ActionKind::volume;
    changes.payload = std::move(payload);
    return action.copyWith(std::move(changes));
}

// The action dialog of earlier versions wrote a timer's seconds and a repeating task's minutes
// under "value", which nothing reads: they move to the key that runs them, so the typed number
// takes effect. A payload that has that key already keeps it.
ActionDefinition withValueAs(const ActionDefinition &action, const char *key)
{
    if (!action.payload.is_object() || action.payload.contains(key))
        return action;
    const Json *value = findKey(action.payload, "value");
    if (!value || value->is_null())
        return action;
    Json payload = action.payload;
    payload[key] = *value;
    payload.erase("value");
    return action.copyWith({.payload = std::move(payload)});
}

} // namespace

ActionDefinition normalizeLegacyActionDefinition(const ActionDefinition &action)
{
    if (action.kind == ActionKind::volumeKnob)
        return volumeFromKnob(action);
    if (action.kind == ActionKind::timer)
        return withValueAs(action, "duration");
    if (action.kind == ActionKind::periodic)
        return withValueAs(action, "interval");
    return action;
}

} // namespace bruneld
