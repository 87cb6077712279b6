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

} // namespace

ActionDefinition normalizeLegacyActionDefinition(const ActionDefinition &action)
{
    if (action.kind != ActionKind::volumeKnob)
        return action;
    return volumeFromKnob(action);
}

} // namespace bruneld
