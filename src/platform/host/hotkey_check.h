#pragma once

// Whether a hotkey text can be sent as one chord, and if not, why: the editor says it under the
// field, and the engine refuses to run it instead of sending part of it. Standard C++ only.

#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

struct HotkeyProblem
{
    enum class Kind {
        empty,       // nothing but blanks
        emptyName,   // a "+" with no name on one side ("ctrl+", "a++b")
        tooMany,     // more than 32 names
        unknownName, // a name no key table knows
    };
    Kind kind = Kind::empty;
    std::string name; // the unknown name

    friend bool operator==(const HotkeyProblem &, const HotkeyProblem &) = default;
};

std::optional<HotkeyProblem> hotkeyProblem(std::string_view text);

// The engine's failure text: "Cannot send hotkey: " and the reason.
std::string hotkeyProblemMessage(const HotkeyProblem &problem);

} // namespace bruneld
