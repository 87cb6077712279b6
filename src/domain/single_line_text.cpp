#include "domain/single_line_text.h"

namespace bruneld {

namespace {

// The encoded length of a removed character starting at text[at], else 0.
std::size_t removedLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned first = byte(at);
    if (first < 0x20 || first == 0x7F)
        return 1;
    if (first == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F)
        return 2; // U+0080..U+009F
    if (first == 0xD8 && byte(at + 1) == 0x9C)
        return 2; // U+061C arabic letter mark
    if (first != 0xE2)
        return 0;
    const unsigned second = byte(at + 1);
    const unsigned third = byte(at + 2);
    if (second == 0x80 && (third == 0x8E || third == 0x8F))
        return 3; // U+200E, U+200F
    if (second == 0x80 && third >= 0xA8 && third <= 0xAE)
        return 3; // U+2028, U+2029, U+202A..U+202E
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9)
        return 3; // U+2066..U+2069
    return 0;
}

} // namespace

std::string singleLineText(std::string_view text)
{
    std::string result;
    std::size_t kept = 0; // text before this was copied or dropped
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = removedLength(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (result.empty())
            result.reserve(text.size());
        result.append(text.substr(kept, at - kept));
        at += length;
        kept = at;
    }
    if (kept == 0)
        return std::string(text);
    result.append(text.substr(kept));
    return result;
}

} // namespace bruneld
