#pragma once

// The Win32 backend of the host automation: SendInput, EnumWindows focus, PowerShell started
// by its absolute System32 path, the Win32 clipboard. This header includes no Windows header.

#include "platform/host/host_automation.h"

#include <memory>

namespace bruneld {

std::unique_ptr<HostAutomation> createWindowsHostAutomation();

} // namespace bruneld
