#pragma once

#include "domain/action_definition.h"

namespace bruneld {

// An action a reference may name and where it sits in its profile, so that two of the same label
// can be told apart.
struct ActionReferenceCandidate
{
    ActionDefinition action;
    int page = 0; // from 0
    int slot = 0; // index into the profile's slot list
    bool operator==(const ActionReferenceCandidate &) const = default;
};

} // namespace bruneld
