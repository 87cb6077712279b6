#pragma once

#include <stdexcept>

namespace bruneld {

// The one failure of the strict record readers (fromJson and friends): a value of the wrong
// type, a missing required key, an unknown enum name, text that is no JSON object, or a time
// outside the representable range. Nothing partial is ever returned alongside it.
class RecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace bruneld
