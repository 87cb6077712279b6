#pragma once

// The one reader of JSON text that comes from outside (peers, files, web answers, stored
// columns). Every text is read in time that grows with its size alone, whatever its shape:
// - nesting is bounded: the parser itself is iterative, but copying, comparing and dumping a
//   value recurse once per level, so a deeply nested text would overflow the stack long after
//   the parse succeeded;
// - a key is checked against the keys before it in its object through a sorted index once the
//   object has more than a few, where the library's ordered object scans them all (an object
//   of 90,000 keys took seconds);
// - keys per object and values per text are bounded, so what readers do per key or per value
//   afterwards (ordered lookups scan an object) stays small.

#include "domain/json.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace bruneld {

// Arrays and objects nested deeper than this are refused. Our own forms nest about ten deep.
inline constexpr int kMaxJsonDepth = 64;
// Keys one object may hold (a repeated key counts again). Our records hold a few dozen, the
// web replies we read a few hundred.
inline constexpr std::size_t kMaxJsonObjectKeys = 1024;
// Values (strings, numbers, literals, arrays and objects) one text may hold: about ten times a
// sync of 50 profiles of 128 tiles.
inline constexpr std::size_t kMaxJsonValues = 2'000'000;

// Text that is not JSON, or goes beyond one of the bounds above.
class JsonTextError : public std::runtime_error
{
public:
    enum class Bound { none, depth, objectKeys, values };

    JsonTextError(const std::string &message, Bound bound) : std::runtime_error(message), m_bound(bound) {}
    Bound bound() const { return m_bound; }
    // Beyond a bound: unlike plain garbage, worth a log line where it is dropped.
    bool overBound() const { return m_bound != Bound::none; }

private:
    Bound m_bound;
};

// Throws JsonTextError; the message names the bound when that is what failed.
Json parseJsonText(std::string_view text);

// Nothing when the text is malformed or beyond a bound.
std::optional<Json> tryParseJsonText(std::string_view text) noexcept;

} // namespace bruneld
