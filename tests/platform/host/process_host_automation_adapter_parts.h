#pragma once

#include "platform/host/process_host_automation_adapter.h"

namespace bruneld {

// The tests' way to whether the adapter found an input backend.
struct ProcessHostAutomationAdapterParts
{
    static bool hasInput(const ProcessHostAutomationAdapter &adapter) { return adapter.hasInput(); }
};

} // namespace bruneld
