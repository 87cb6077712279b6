#pragma once

// What an ordinary action needs before a press can do anything: a program to open, a command to
// run, a text to type. A press of an action that lacks it fails with a plain reason rather than
// answering "Executed" for nothing. Steps of a multi action keep doing nothing when blank.

#include "domain/action_definition.h"
#include "domain/json.h"

namespace bruneld {

// Throws the engine's failure when the task of `action` (as the engine built it) lacks what its
// kind needs to do anything; kinds the engine runs itself are checked where they run.
void requireWhatThePressNeeds(const ActionDefinition &action, const Json &task);

} // namespace bruneld
