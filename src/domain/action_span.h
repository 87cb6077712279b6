#pragma once

#include "domain/json.h"

namespace bruneld {

// A tile span read from a payload value: a positive integer as it is, a real rounded halves away
// from zero, a text read as a whole decimal integer; anything else (missing, below 1, non-finite,
// unreadable) gives 1. No upper bound beyond int's range: the grid cuts spans to its size.
int clampSpan(const Json *value);
int clampSpan(const Json &value);

} // namespace bruneld
