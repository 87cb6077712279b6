/*
 * Turns arbitrary text into forms that a shell reads back as plain data. Two functions wrap the
 * value in single quotes and escape the quotes inside it; the third avoids quoting by decoding
 * UTF-8 to UTF-16 and writing the little-endian bytes as Base64. No state is shared, and empty
 * input is valid: the quoting functions give a pair of quotes, the encoder an empty string.
 */
#include "platform/host/shell_quoting.h"

#include <array>
#include <cstdint>

namespace bruneld {

// Copies byte by byte, doubling quotes on the way: it's becomes 'it''s'. A typographic quote is
// doubled as itself, not turned into an apostrophe, so the value keeps its characters.
std::string powerShellLiteral(std::string_view value)
{
    // UTF-8 forms of the typographic single quotes that PowerShell also ends a literal at.
    static constexpr std::array<std::string_view, 4> typographic = {"\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A",
                                                                    "\xE2\x80\x9B"};
    std::string literal = "'";
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] == '\'') {
            literal += "''";
            ++i;
            continue;
        }
        bool doubled = false;
        for (const auto quote : typographic) {
            // Near the end substr() returns fewer than three bytes, so the comparison fails
            // without reading past the value.
            if (value.substr(i, quote.size()) == quote) {
                literal += quote;
                literal += quote;
                i += quote.size();
                doubled = true;
                break;
            }
        }
        if (!doubled)
            literal += value[i++];
    }
    literal += '\'';
    return literal;
}

// Nothing can be escaped inside POSIX single quotes, so each quote closes the word, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string posixSingleQuoted(std::string_view value)
{
    std::string word = "'";
    for (const char c : value) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

} // namespace bruneld

namespace bruneld {
namespace {

// Strict decoder: the lead byte sets the sequence length, and a stray continuation byte or a lead
// of 0xF8 and above gets length 0, which counts as invalid.
std::u16string utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            length = 0;
        }
        // The length check keeps text[i + k] in bounds when the text ends inside a sequence.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (next & 0x3F);
        }
        // Smallest code point for each sequence length, used to reject overlong forms. The bytes
        // C0 AF decode to 0x2F, below the 0x80 needed for two bytes, and so become two U+FFFD.
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && length > 1 && (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid) {
            code = 0xFFFD;
            // Only the lead byte is skipped, so the byte after it is read afresh: C3 41 gives
            // U+FFFD and then "A".
            length = 1;
        }
        // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
        i += length;
    }
    return out;
}

} // namespace

std::string powerShellEncodedCommand(std::string_view command)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    for (const char16_t unit : utf16FromUtf8(command)) {
        // Low byte first by arithmetic, so the result does not depend on the machine's byte order.
        // "A" becomes 41 00 and encodes as "QQA=".
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    std::string encoded;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // The cast to unsigned char stops a signed char of 0x80 or more from spreading sign bits
        // over the group.
        std::uint32_t group = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1)
            group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2)
            group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        encoded += alphabet[(group >> 18) & 0x3F];
        encoded += alphabet[(group >> 12) & 0x3F];
        encoded += left > 1 ? alphabet[(group >> 6) & 0x3F] : '=';
        encoded += left > 2 ? alphabet[group & 0x3F] : '=';
    }
    return encoded;
}

} // namespace bruneld
