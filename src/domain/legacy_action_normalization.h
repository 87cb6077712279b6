#pragma once

#include "domain/action_definition.h"

namespace bruneld {

// Turns an earlier volumeKnob action into a volume action (value, repeat, label, subtitle and
// icon rewritten), and an earlier timer's or repeating task's "value" into its "duration" or
// "interval"; any other action comes back unchanged. Idempotent.
ActionDefinition normalizeLegacyActionDefinition(const ActionDefinition &action);

} // namespace bruneld
