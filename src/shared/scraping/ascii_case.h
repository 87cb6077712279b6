#pragma once

// ASCII-only lower case: HTML names and CSS selectors are matched this way, whatever the locale.

#include <algorithm>
#include <string>
#include <string_view>

namespace bruneld {

inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

} // namespace bruneld
