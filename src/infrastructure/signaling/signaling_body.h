#pragma once

// Reading the body of a signaling message from the other side: a value of the wrong kind throws
// SignalingBodyError, so the message is dropped before anything changes.

#include "domain/json.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace bruneld {

class SignalingBodyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Absent and null read as nothing; anything else must be text.
std::optional<std::string> optionalBodyText(const Json &body, const char *key);
std::string requiredBodyText(const Json &body, const char *key);
std::optional<std::int64_t> optionalBodyInteger(const Json &body, const char *key);
// An ICE line index: any integer the body carries, none when it does not fit an int.
std::optional<int> lineIndexOf(std::optional<std::int64_t> index);
// "(a, b, c)": the body's keys, never their values (a pair request carries secrets).
std::string bodyKeyList(const Json &body);

} // namespace bruneld
