#pragma once

// JSON texts of many distinct keys, the shape that once cost the reader the square of its key
// count: one object holding all of them, or objects of at most the reader's key bound.

#include "domain/json_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace bruneld::test {

// {"k0":0,"k1":1,...}: keys numbered from `first`, added until the text is about `bytes` long.
inline std::string distinctKeysObject(std::size_t bytes, std::size_t first = 0, std::size_t maxKeys = SIZE_MAX)
{
    std::string text = "{";
    for (std::size_t i = first; text.size() + 1 < bytes && i - first < maxKeys; ++i) {
        if (text.size() > 1)
            text += ',';
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

// [{...},{...},...]: objects of kMaxJsonObjectKeys distinct keys each (all numbered apart),
// about `bytes` in all; what the reader takes whole.
inline std::string keysWithinBound(std::size_t bytes)
{
    std::string text = "[";
    for (std::size_t first = 0; text.size() + 1 < bytes; first += kMaxJsonObjectKeys) {
        if (text.size() > 1)
            text += ',';
        text += distinctKeysObject(bytes - text.size() - 1, first, kMaxJsonObjectKeys);
    }
    return text + "]";
}

} // namespace bruneld::test
