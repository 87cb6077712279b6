/*
 * Maps the dialog's single payload text to and from the JSON of each action kind, and builds the
 * action that a save returns. A table indexed by kind gives the caption and key, and writeField
 * applies the kinds' special cases for new and edited actions alike. saveActionDialog first asks
 * actionDialogPayloadProblem, then either builds a new action or changes a copy of the edited one.
 * Nothing is stored here, and the edited action passed in stays unchanged.
 */
#include "features/host/presentation/action_editor/action_editor_dialog_save.h"

#include "domain/json_values.h"
#include "features/host/presentation/action_editor/fields/payload_entry.h"
#include "shared/payloads/timer_runtime_payload.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <cstddef>

namespace bruneld {

namespace {

// One row of the table below. Rows are found by position, so their order must match the order of
// ActionKind; swapping two would make a kind read and write another kind's key.
struct PayloadField
{
    std::string_view label;
    std::string_view key;
};

// Indexed by kind.
constexpr std::array<PayloadField, EnumTraits<ActionKind>::names.size()> kPayloadFields = {{
    {"Key combination", "value"},        // keystroke
    {"Shell command", "command"},        // shell
    {"Executable path", "path"},         // appLaunch
    {"Macro definition", "value"},       // macro
    {"Toggle target", "value"},          // toggle
    {"Configuration value", "value"},    // volume
    {"Knob default action", "value"},    // volumeKnob
    {"Scrolling text", "text"},          // lcdTicker
    {"Duration (sec)", "duration"},      // timer: what the timer runs for
    {"Interval (min)", "interval"},      // periodic: what its runtime waits
    {"URL", "url"},                      // webAccess
    {"URL", "url"},                      // scraping
    {"Configuration value", "value"},    // profileSwitch
    {"Configuration value", "value"},    // taskSwitch
    {"Configuration value", "value"},    // sensorAction
    {"Configuration value", "value"},    // handSignAction
    {"System operation", "operation"},   // system
    {"Text to type", "text"},            // text
    {"Media action", "operation"},       // media
    {"Audio mode", "mode"},              // audio
    {"Mouse action", "operation"},       // mouse
    {"Random task definition", "value"}, // randomAction
    {"ON/OFF hotkeys", "value"},         // hotkeySwitch
    {"Target profile id", "value"},      // folder
    {"Previous page", "value"},          // previousPage
    {"Next page", "value"},              // nextPage
    {"Target profile id", "value"},      // pageJump
    {"Indicator label", "value"},        // pageIndicator
    {"Tap action id", "value"},          // keyLogic
}};

// There is no range check: the kind must be a declared one, since its number is used directly as
// the index.
const PayloadField &fieldOf(ActionKind kind)
{
    return kPayloadFields[static_cast<std::size_t>(kind)];
}

// The longest wait the platform's timers hold (int milliseconds), in minutes.
constexpr std::int64_t maxIntervalMinutes = 35'791;

// Only timer and periodic have bounds; any other kind would get the periodic range. The limit of
// 35791 minutes is 2147460000 ms, which still fits an int, while 35792 minutes would be 2147520000
// ms and exceed 2147483647.
IntegerBounds boundsOf(ActionKind kind)
{
    return kind == ActionKind::timer ? IntegerBounds{0, maxTimerSeconds} : IntegerBounds{1, maxIntervalMinutes};
}

// Writes the field's text into `payload`, keeping the keys the dialog does not show.
void writeField(Json &payload, ActionKind kind, const std::string &text)
{
    const std::string key(fieldOf(kind).key);
    // Kinds that need more than one key, or a number instead of text, are handled here and return.
    // The rest fall through to the plain text handling below the switch.
    switch (kind) {
    case ActionKind::lcdTicker:
        payload["source"] = "custom";
        payload["text"] = text;
        return;
    case ActionKind::audio:
        payload["mode"] = text;
        // A path that is already there survives an edit of the mode; only a payload without one
        // gets the empty default. The amount of a mouse action is treated the same way.
        if (!payload.contains("path"))
            payload["path"] = "";
        return;
    case ActionKind::mouse:
        payload["operation"] = text;
        if (!payload.contains("amount"))
            payload["amount"] = 1;
        return;
    case ActionKind::timer:
    case ActionKind::periodic:
        // A whole number, as the inspector writes it; a save with any other text is refused.
        if (const auto number = parseEditorInteger(text))
            payload[key] = std::clamp(*number, boundsOf(kind).min, boundsOf(kind).max);
        else
            payload.erase(key);
        payload.erase("value"); // the earlier form, which nothing reads
        return;
    default:
        break;
    }
    // For these keys an empty text is written as "", unlike "value", which is removed when empty.
    if (key != "value") {
        payload[key] = text;
        return;
    }
    // An empty text leaves no "value" rather than an empty one.
    if (text.empty()) {
        payload.erase("value");
        return;
    }
    payload["value"] = text;
    // A typed hotkey replaces the key list and sequence forms, which would otherwise win.
    if (kind == ActionKind::keystroke) {
        payload.erase("keys");
        payload.erase("sequence");
    }
}

} // namespace

std::string_view actionDialogPayloadLabel(ActionKind kind)
{
    return fieldOf(kind).label;
}

std::string_view actionDialogPayloadKey(ActionKind kind)
{
    return fieldOf(kind).key;
}

// Starts from an empty object, so the result holds only what writeField puts there. It reports no
// problem itself: called directly for periodic with "40000", it clamps the interval to 35791.
Json actionDialogPayload(ActionKind kind, std::string_view text)
{
    Json payload = Json::object();
    writeField(payload, kind, trimmed(text));
    return payload;
}

std::string actionDialogPayloadProblem(ActionKind kind, std::string_view text)
{
    if (kind != ActionKind::timer && kind != ActionKind::periodic)
        return {};
    const std::string typed = trimmed(text);
    // Empty is allowed and means no number is set: writeField then erases the key.
    if (typed.empty())
        return {};
    const auto number = parseEditorInteger(typed);
    const IntegerBounds bounds = boundsOf(kind);
    // Both ends are included. For periodic, "1" and "35791" pass, while "0", "35792" and text that
    // is no whole number get the message.
    if (number && *number >= bounds.min && *number <= bounds.max)
        return {};
    return kind == ActionKind::timer ? "Enter a whole number of seconds, 0 to " + std::to_string(bounds.max) + "."
                                     : "Enter a whole number of minutes, 1 to " + std::to_string(bounds.max) + ".";
}

std::string actionDialogPayloadText(const ActionDefinition &action)
{
    // The text is left untrimmed so the field opens with what is stored; trimming happens at the
    // save.
    return readText(action.payload, actionDialogPayloadKey(action.kind), Trim::no).value_or(std::string());
}

std::vector<ActionKind> actionDialogKinds(ActionKind current, bool offerVolumeKnob)
{
    std::vector<ActionKind> kinds;
    // The cast from index to kind relies on the same numbering as the table: consecutive kinds
    // from 0, one for each name.
    for (std::size_t index = 0; index < EnumTraits<ActionKind>::names.size(); ++index)
        if (const auto kind = static_cast<ActionKind>(index); kind != ActionKind::volumeKnob)
            kinds.push_back(kind);
    if (offerVolumeKnob && current == ActionKind::volumeKnob)
        kinds.push_back(ActionKind::volumeKnob);
    return kinds;
}

std::string newActionId()
{
    // The first eight characters of a UUID are its first group of hex digits, so no hyphen is
    // included. The id is random and is not compared with existing ones.
    return "act-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
}

std::optional<ActionDefinition> saveActionDialog(const std::optional<ActionDefinition> &edited,
                                                 const ActionDialogValues &values)
{
    const std::string label = trimmed(values.label);
    // The same check that feeds the field's message guards the save, so a number that reaches
    // writeField from here is already in range and its clamp changes nothing.
    if (label.empty() || !actionDialogPayloadProblem(values.kind, values.payloadText).empty())
        return std::nullopt;
    const std::string text = trimmed(values.payloadText);

    if (!edited) {
        return ActionDefinition{.id = newActionId(),
                                .label = label,
                                .subtitle = trimmed(values.subtitle),
                                .kind = values.kind,
                                .iconCodePoint = values.iconCodePoint,
                                .accentValue = ActionDefinition::defaultAccent,
                                .isEnabled = true,
                                .payload = actionDialogPayload(values.kind, text),
                                .hapticPattern = HapticPattern::press};
    }

    // Copying the whole action first is what preserves the fields this function does not assign.
    ActionDefinition saved = *edited;
    // Placeholder ids name a slot index; once entries move, a new placeholder takes the same id
    // and the store keeps one row per id.
    if (saved.id.starts_with("empty-slot-"))
        saved.id = newActionId();
    saved.label = label;
    saved.subtitle = trimmed(values.subtitle);
    saved.iconCodePoint = values.iconCodePoint;
    // Saving also switches on an action that was disabled before.
    saved.isEnabled = true;
    // With the same kind the old payload is the base, so keys the dialog does not show survive. A
    // stored payload that is not an object is replaced by an empty one, because writeField sets
    // keys in it.
    if (values.kind == edited->kind) {
        Json payload = edited->payload.is_object() ? edited->payload : Json::object();
        writeField(payload, values.kind, text);
        saved.payload = std::move(payload);
    } else {
        // Keys of the old kind mean nothing to the new one, so the payload is rebuilt and only the
        // tile's spans carry over. Turning {"url": "x", "rowSpan": 2} into a text action with "hi"
        // gives {"text": "hi", "rowSpan": 2}.
        Json payload = actionDialogPayload(values.kind, text);
        for (const char *span : {"rowSpan", "columnSpan"})
            if (edited->payload.is_object() && edited->payload.contains(span))
                payload[span] = edited->payload[span];
        saved.payload = std::move(payload);
    }
    saved.kind = values.kind;
    return saved;
}

} // namespace bruneld
