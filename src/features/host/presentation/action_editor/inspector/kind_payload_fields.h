#pragma once

// The Behavior section's form per action kind: which payload keys the editor writes, in which
// form, and what each control shows while its key is absent (that text is only shown, never
// written). The descriptions' callbacks write through `write`, which the inspector points at
// updatePayloadEntry on the action it handed out last.

#include "app/app_strings.h"
#include "domain/action_definition.h"
#include "domain/profile.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_candidate.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/payload_entry.h"
#include "features/host/presentation/action_editor/payload_fields/payload_field_builder.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

struct KindFieldContext
{
    AppStrings strings;
    std::vector<Profile> profiles;
    // The actions a reference may name (linkableActions of the edited action).
    std::vector<ActionReferenceCandidate> linkable{};
    std::function<void(std::string key, std::optional<Json> value, PayloadEntryOptions options)> write;
    // Elements of other parts, made by the inspector; a kind leaves out what it is not given.
    std::function<InspectorElement(QString caption, QString path, std::string key)> pathField{};
    // Opens the key combination dialog with `initial`; `done` runs only with a result.
    std::function<void(QString initial, std::function<void(QString)> done)> captureCombination{};
    // Opens the key sequence dialog with `initial`; `done` runs only with a result.
    std::function<void(QString initial, std::function<void(QString)> done)> captureSequence{};
    // "Extract App Icon": looks up the stored path's icon and sets it as the action's image.
    std::function<void()> extractAppIcon{};
    // The keyLogic editor, built by the inspector (it needs the profile and the slot).
    std::function<std::vector<InspectorElement>(const ActionDefinition &action)> keyLogicFields{};
};

std::vector<InspectorElement> kindPayloadFields(const KindFieldContext &context, const ActionDefinition &action);

// The other actions of the profile a reference may name, in list order: not the edited action
// itself, no empty slot, no disabled action; nothing without a profile.
std::vector<ActionReferenceCandidate> linkableActions(const std::optional<Profile> &profile,
                                                      const ActionDefinition &edited);

// The sequence strip's text: each stored entry by its chip label, joined by single spaces.
QString sequenceStripText(std::string_view sequence);

} // namespace bruneld
