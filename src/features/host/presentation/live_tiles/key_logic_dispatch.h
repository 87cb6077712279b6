#pragma once

// Sending a trigger of a wheel or stick tile to the host engine: started without waiting and
// not serialised, so a fast turn may have several runs in flight. Failures go to the log only.

#include "domain/action_definition.h"

#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

class AppStateScope;

// Nothing is sent when the trigger has no target. No profile id: the host's active profile.
void dispatchDesktopKeyLogicTrigger(AppStateScope &scope, const ActionDefinition &action, std::string_view trigger,
                                    const std::optional<std::string> &profileId);

} // namespace bruneld
