/*
 * Strips from a text what draws nothing, and tells whether a text holds such characters. Both
 * public functions let singleLineText deal with the control characters, then walk the text with
 * decodeAt and test each decoded code point with isInvisible and isSpace. Bytes that do not decode
 * are stepped over one at a time and count as visible.
 */
#include "domain/visible_text.h"

#include "domain/single_line_text.h"

namespace bruneld {

namespace {

struct Decoded
{
    // The defaults describe a failed decode, where only valid has a meaning.
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};

// The lead byte sets the length, and each continuation byte adds six bits: E2 80 8B gives 0x2,
// 0x80, then 0x200B. Past the end, byte gives 0, which is no continuation byte, so a sequence cut
// off by the end comes back invalid.
Decoded decodeAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned first = byte(at);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (first < 0x80)
        return {first, 1, true};
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        codePoint = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        codePoint = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        codePoint = first & 0x07;
    } else {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return {};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {codePoint, length, true};
}

// Characters that draw nothing or only change how their neighbours draw.
bool isInvisible(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5
           || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2060 && c <= 0x206F) || c == 0x2800 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF
           || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0x1BCA0 && c <= 0x1BCA3)
           || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool isSpace(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F
           || c == 0x3000;
}

} // namespace

std::string visibleText(std::string_view text)
{
    const std::string line = singleLineText(text);
    std::string kept;
    kept.reserve(line.size());
    std::size_t visibleEnd = 0; // kept.size() after its last character that is not a space
    for (std::size_t at = 0; at < line.size();) {
        const Decoded decoded = decodeAt(line, at);
        const std::size_t length = decoded.valid ? decoded.length : 1;
        // Invisible characters go before the space test, so one at the start does not end the
        // trimming of leading spaces.
        if (decoded.valid && isInvisible(decoded.codePoint)) {
            at += length;
            continue;
        }
        const bool space = decoded.valid && isSpace(decoded.codePoint);
        // Leading spaces are never appended. Later ones are, since a visible character may follow;
        // the final resize cuts those after the last one. " a b  " becomes "a b  " with visibleEnd
        // 3, so "a b" remains.
        if (!(space && kept.empty())) {
            kept.append(line.substr(at, length));
            if (!space)
                visibleEnd = kept.size();
        }
        at += length;
    }
    kept.resize(visibleEnd);
    return kept;
}

bool hasHiddenCharacters(std::string_view text)
{
    // singleLineText only removes, so an equal size means that it changed nothing.
    if (singleLineText(text).size() != text.size())
        return true;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decodeAt(text, at);
        if (decoded.valid
            && (isInvisible(decoded.codePoint) || (decoded.codePoint != 0x20 && isSpace(decoded.codePoint))))
            return true;
        at += decoded.valid ? decoded.length : 1;
    }
    return false;
}

} // namespace bruneld
