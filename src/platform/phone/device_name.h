#pragma once

// The name this phone gives itself in its pair request, so two phones read apart on the host.

#include <string>

namespace bruneld {

// At most this many characters are sent; the host keeps no more.
inline constexpr int kMaxDeviceNameLength = 64;

// On the desktop "user@machine" (either part alone when the other is unknown); `fallback` when
// neither can be had. Control characters are dropped.
std::string deviceDisplayName(const std::string &fallback);

// The same rule over given parts, for tests.
std::string deviceDisplayName(const std::string &userName, const std::string &machineName, const std::string &fallback);

} // namespace bruneld
