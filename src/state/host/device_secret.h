#pragma once

// The secret a phone receives when the user approves it, and by which its later pair requests
// are recognised. Only its hash is kept; the secret itself is never logged, shown or stored.

#include <string>
#include <string_view>

namespace bruneld {

struct DeviceSecret
{
    std::string token; // 256 random bits as base64url text without padding: goes to the phone
    std::string hash;  // SHA-256 of the token as lower-case hex: kept with the device
};

// From the system's cryptographic random source.
DeviceSecret makeDeviceSecret();

std::string hashDeviceSecret(std::string_view token);

// Whether the token hashes to the stored hash; false for an empty token or hash. The hashes are
// compared in constant time.
bool deviceSecretMatches(std::string_view token, std::string_view storedHash);

} // namespace bruneld
