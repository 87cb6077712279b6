#include "platform/shell_quoting.h"

#include <array>

namespace bruneld {

std::string powerShellLiteral(std::string_view value)
{
    // UTF-8 forms of the typographic single quotes that PowerShell also ends a literal at.
    static constexpr std::array<std::string_view, 4> typographic = {
        "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"};
    std::string literal = "'";
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] == '\'') {
            literal += "''";
            ++i;
            continue;
        }
        bool doubled = false;
        for (const auto quote : typographic) {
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
