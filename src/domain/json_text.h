#pragma once

// The one reader of JSON text that comes from outside (peers, files, web answers, stored
// columns). Nesting is bounded: the parser itself is iterative, but copying, comparing and
// dumping a value recurse once per level, so a deeply nested text would overflow the stack
// long after the parse succeeded.

#include "domain/json.h"

#include <optional>
#include <stdexcept>
#include <string_view>

namespace bruneld {

// Arrays and objects nested deeper than this are refused. Our own forms nest about ten deep.
inline constexpr int kMaxJsonDepth = 64;

// Text that is not JSON, or nests deeper than kMaxJsonDepth.
class JsonTextError : public std::runtime_error
{
public:
    JsonTextError(const std::string &message, bool tooDeep) : std::runtime_error(message), m_tooDeep(tooDeep) {}
    bool tooDeep() const { return m_tooDeep; }

private:
    bool m_tooDeep;
};

// Throws JsonTextError; the message names the depth limit when that is what failed.
Json parseJsonText(std::string_view text);

// Nothing when the text is malformed or too deep.
std::optional<Json> tryParseJsonText(std::string_view text) noexcept;

} // namespace bruneld
