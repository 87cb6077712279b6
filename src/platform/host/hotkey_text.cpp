/*
 * Splits a written hotkey into trimmed, lower-case names and recognises modifiers and function
 * keys among them. The split has to come first, because the recognisers compare with lower-case
 * names and do no trimming of their own. Only ASCII letters and blanks are treated, whatever the
 * locale, and other bytes pass through unchanged.
 */
#include "platform/host/hotkey_text.h"

namespace bruneld {

// The order is fixed here, not by how the hotkey was written: shift and ctrl come back as ctrl,
// shift.
std::vector<KeyModifier> KeyModifiers::inPressOrder() const
{
    std::vector<KeyModifier> order;
    for (const auto modifier : {KeyModifier::ctrl, KeyModifier::shift, KeyModifier::alt, KeyModifier::win})
        if (contains(modifier))
            order.push_back(modifier);
    return order;
}

std::string asciiLowered(std::string_view text)
{
    std::string lowered(text);
    for (auto &c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}

// The result points into the caller's text and must not outlive it.
std::string_view trimmedAscii(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitKeystrokeParts(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // Names past the limit are dropped silently, and empty pieces do not count towards it: " Ctrl
    // ++a" gives "ctrl" and "a".
    while (start <= text.size() && names.size() < maxHotkeyNames) {
        auto end = text.find('+', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto piece = trimmedAscii(text.substr(start, end - start));
        if (!piece.empty())
            names.push_back(asciiLowered(piece));
        start = end + 1;
    }
    return names;
}

std::optional<KeyModifier> modifierFromLabel(std::string_view name)
{
    if (name == "ctrl" || name == "control")
        return KeyModifier::ctrl;
    if (name == "shift")
        return KeyModifier::shift;
    if (name == "alt" || name == "option")
        return KeyModifier::alt;
    if (name == "win" || name == "meta" || name == "cmd" || name == "command")
        return KeyModifier::win;
    return std::nullopt;
}

std::optional<int> functionKeyNumber(std::string_view name)
{
    // At most two digits get through, so the number cannot overflow: "f12" gives 12, while "f0"
    // and "f25" fail the range check below.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f')
        return std::nullopt;
    int number = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 24)
        return std::nullopt;
    return number;
}

} // namespace bruneld
