#pragma once

// The short code that both the host's approval card and the waiting phone show for a device id,
// so the user can tell whether the two screens speak of the same phone. It comes from a hash of
// the exact id, so ids that look alike (a letter swapped for a look-alike, a trailing space, a
// different end) get different codes.

#include <cstddef>
#include <string>
#include <string_view>

namespace bruneld {

inline constexpr std::size_t kDeviceCheckCharacters = 6;

// The first characters of the base32 form (RFC 4648 alphabet, A-Z and 2-7) of the SHA-256 of
// the id's UTF-8 bytes.
std::string deviceCheckCode(std::string_view id);

} // namespace bruneld
