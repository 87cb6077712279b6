#pragma once

// The fields of one step of a multi-step or random action, as element descriptions for an
// InspectorForm, and the rule by which they write the step list.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_candidate.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/payload_entry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// A copy of the steps with one key of step `index` written: `removeKeys` go first, then a text
// is stored trimmed (removed when empty unless told to keep it), no value removes the key and
// any other value is stored as it is. A step that is no object becomes an empty one first; an
// index outside the list changes nothing.
Json updateTaskField(const Json &tasks, std::size_t index, std::string_view key, std::optional<Json> value,
                     const PayloadEntryOptions &options = {});

struct TaskFieldContext
{
    std::vector<Profile> profiles;
    std::vector<ActionReferenceCandidate> candidates;
    // Writes one key of this step by updateTaskField.
    std::function<void(std::string key, std::optional<Json> value, PayloadEntryOptions options)> write;
};

std::vector<InspectorElement> taskFields(const TaskFieldContext &context, const Json &step);

// The object name of the step control that writes `key`.
QString taskControlName(std::string_view key);

} // namespace bruneld
