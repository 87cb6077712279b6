#pragma once

// Process names on Linux from /proc, in the normalised form of window matching. Xlib-free.

#include <string>
#include <sys/types.h>
#include <vector>

namespace bruneld {

// The normalised names a process answers to: its executable's base name and its comm (the
// kernel's name, at most 15 characters). Empty when /proc does not tell (another user's process).
std::vector<std::string> processNamesForPid(pid_t pid);

// Sends SIGTERM to every process (except this one) with that normalised name; answers how many.
int terminateProcessesNamed(const std::string &normalizedName);

} // namespace bruneld
