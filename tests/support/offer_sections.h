#pragma once

// An offer of many media sections, as a hostile host would send one.

#include <cstddef>
#include <string>

namespace bruneld::test {

// The offer with its application section repeated (each copy with its own mid) until it has
// `sections`; an offer without a media section comes back as it is.
inline std::string offerWithSections(const std::string &sdp, std::size_t sections)
{
    const std::size_t start = sdp.find("\r\nm=");
    if (start == std::string::npos)
        return sdp;
    const std::string section = sdp.substr(start + 2);
    std::string result = sdp;
    for (std::size_t i = 1; i < sections; ++i) {
        std::string copy = section;
        const std::size_t mid = copy.find("a=mid:");
        if (mid != std::string::npos)
            copy.replace(mid, copy.find("\r\n", mid) - mid, "a=mid:x" + std::to_string(i));
        result += copy;
    }
    return result;
}

} // namespace bruneld::test
