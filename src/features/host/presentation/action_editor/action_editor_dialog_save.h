#pragma once

// What the simple action dialog shows and writes: its one payload field per kind, the text that
// field opens with and the action a save returns. Pure functions, no widgets.

#include "domain/action_definition.h"
#include "domain/action_kind.h"
#include "domain/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// The payload field's caption for that kind; English in both languages.
std::string_view actionDialogPayloadLabel(ActionKind kind);

// The payload key the field's text is written to.
std::string_view actionDialogPayloadKey(ActionKind kind);

// The payload a new action of that kind gets from the trimmed field text.
Json actionDialogPayload(ActionKind kind, std::string_view text);

// Why the field's text cannot be saved for that kind (a timer's seconds, a repeating task's
// minutes must be whole numbers in range); empty when it can.
std::string actionDialogPayloadProblem(ActionKind kind, std::string_view text);

// The field's opening text: the text form of the key a save writes for the action's kind, ""
// when absent.
std::string actionDialogPayloadText(const ActionDefinition &action);

// The Type list: every kind but volumeKnob in declared order; volumeKnob last while it is the
// current kind and still offered.
std::vector<ActionKind> actionDialogKinds(ActionKind current, bool offerVolumeKnob);

// "act-" and eight characters of a fresh UUID.
std::string newActionId();

struct ActionDialogValues
{
    std::string label{};
    std::string subtitle{};
    ActionKind kind = ActionKind::appLaunch;
    std::int64_t iconCodePoint = 0;
    std::string payloadText{};
};

// The action a save returns, or nothing when the trimmed label is empty or the payload text has
// a problem. An edited action keeps
// everything the dialog does not show (other payload keys, links, paths, haptic pattern).
std::optional<ActionDefinition> saveActionDialog(const std::optional<ActionDefinition> &edited,
                                                 const ActionDialogValues &values);

} // namespace bruneld
