/*
 * Checks a hotkey text strictly and names the first rule it breaks, in the order blank text, empty
 * name, too many names, unknown name. splitKeystrokeParts is lenient where this is not: it skips
 * empty pieces and stops at the limit.
 */
#include "platform/host/hotkey_check.h"

#include "platform/host/hotkey_text.h"
#include "platform/host/windows_key_table.h"
#include "platform/x11/x11_key_names.h"

#include <algorithm>
#include <vector>

namespace bruneld {

std::optional<HotkeyProblem> hotkeyProblem(std::string_view text)
{
    if (trimmedAscii(text).empty())
        return HotkeyProblem{HotkeyProblem::Kind::empty, {}};
    std::vector<std::string> names;
    std::size_t start = 0;
    // The <= gives a trailing "+" its own empty piece: after "ctrl" in "ctrl+", start is 5, equal
    // to the size, and the answer is emptyName.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('+', start), text.size());
        const std::string_view piece = trimmedAscii(text.substr(start, end - start));
        if (piece.empty())
            return HotkeyProblem{HotkeyProblem::Kind::emptyName, {}};
        names.push_back(asciiLowered(piece));
        start = end + 1;
    }
    if (names.size() > maxHotkeyNames)
        return HotkeyProblem{HotkeyProblem::Kind::tooMany, {}};
    for (const std::string &name : names) {
        // One table knowing the name is enough, so a name found only in the other platform's table
        // passes too.
        if (!modifierFromLabel(name) && !x11KeysymName(name) && !parseWindowsKeyStroke(name))
            return HotkeyProblem{HotkeyProblem::Kind::unknownName, name};
    }
    return std::nullopt;
}

std::string hotkeyProblemMessage(const HotkeyProblem &problem)
{
    std::string reason;
    switch (problem.kind) {
    case HotkeyProblem::Kind::empty:
        reason = "no keys";
        break;
    case HotkeyProblem::Kind::emptyName:
        reason = "a \"+\" without a key on one side";
        break;
    case HotkeyProblem::Kind::tooMany:
        reason = "more than " + std::to_string(maxHotkeyNames) + " keys";
        break;
    case HotkeyProblem::Kind::unknownName:
        reason = "unknown key \"" + problem.name + "\"";
        break;
    }
    return "Cannot send hotkey: " + reason;
}

} // namespace bruneld
