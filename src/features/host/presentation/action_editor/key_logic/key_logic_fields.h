#pragma once

// The Behavior section of a keyLogic action: the control surface, the reference selectors of
// each surface, the surface's tuning numbers and the quick presets. Every control writes through
// the context; what a number field shows is the payload readers' value, while the written value
// is the typed one, unclamped.

#include "domain/action_definition.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_candidate.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/payload_entry.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_presets.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

struct KeyLogicFieldContext
{
    // One key by the editor's one write rule, onto the action handed out last.
    std::function<void(std::string key, std::optional<Json> value, PayloadEntryOptions options)> write;
    // The whole action rewritten from the action handed out last.
    std::function<void(std::function<ActionDefinition(const ActionDefinition &)> rewrite)> rewrite;
    // The actions the reference selectors offer (linkableActions of the edited action).
    std::vector<ActionReferenceCandidate> linkable{};
    // Offered presets run this once pressed; without it (no profile) no presets are shown.
    std::function<void(const KeyLogicPreset &preset)> choosePreset{};
    // The presets' chips and heading speak it.
    AppLanguage language = AppLanguage::english;
};

std::vector<InspectorElement> keyLogicFields(const KeyLogicFieldContext &context, const ActionDefinition &action);

// "Run on tap" and the other none items, per selector of a surface, in display order.
struct KeyLogicRoute
{
    const char *label;
    const char *key;
    const char *noneItem;
};
const std::vector<KeyLogicRoute> &keyLogicRoutes(std::string_view surface);

} // namespace bruneld
