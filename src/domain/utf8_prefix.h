#pragma once

#include <cstddef>
#include <string_view>

namespace bruneld {

// The first maxCharacters characters of UTF-8 text (all of it when shorter), never cutting a
// character in two. Bytes that are not valid UTF-8 count as one character each.
constexpr std::string_view utf8Prefix(std::string_view text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80)
            continue; // continuation byte
        if (characters == maxCharacters)
            return text.substr(0, i);
        ++characters;
    }
    return text;
}

} // namespace bruneld
