#pragma once

// Process starts and the clipboard for the Win32 backend. Standard C++ in the interface.

#include "platform/host/host_automation.h"

#include <chrono>
#include <string>
#include <string_view>

namespace bruneld {

// PowerShell from System32 (never from the search path), the command handed over encoded
// (-EncodedCommand), so no quoting layer of the command line can change it. Waits up to `wait`
// for the end; the exit code is not read.
AutomationResult runPowerShell(std::string_view command, std::chrono::milliseconds wait);

// The program at that path, no shell, no arguments, the host's folder and environment.
AutomationResult launchProgram(std::string_view path);

// A program of System32 by its absolute path with a fixed argument text.
AutomationResult runSystemProgram(std::wstring_view program, std::wstring_view arguments);

AutomationResult setWindowsClipboardText(std::string_view text);
ClipboardTextResult windowsClipboardText();

} // namespace bruneld
