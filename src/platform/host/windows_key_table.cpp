/*
 * Translates hotkey text for Windows in two independent ways. planWindowsChord() parses a chord,
 * looks up each key with parseWindowsKeyStroke() and lays out the press and release events in
 * order; toSendKeys() builds a SendKeys string with its own splitting and its own name table. The
 * tables are constant and nothing here sends input, so the functions can be called in any order.
 */
#include "platform/host/windows_key_table.h"

#include <array>

namespace bruneld {
namespace {

// The extended flag travels with the code into the planned events. Names must be lower case,
// because the lookup compares them exactly.
struct NamedKey
{
    std::string_view name;
    std::uint16_t code;
    bool extended;
};

constexpr NamedKey namedKeys[] = {
    {"tab", 9, false},         {"escape", 27, false},   {"esc", 27, false},      {"enter", 13, false},
    {"return", 13, false},     {"space", 32, false},    {"backspace", 8, false}, {"delete", 46, true},
    {"del", 46, true},         {"insert", 45, true},    {"home", 36, true},      {"end", 35, true},
    {"pageup", 33, true},      {"pgup", 33, true},      {"pagedown", 34, true},  {"pgdn", 34, true},
    {"up", 38, true},          {"down", 40, true},      {"left", 37, true},      {"right", 39, true},
    {"pause", 19, false},      {"capslock", 20, false}, {"numlock", 144, false}, {"scrolllock", 145, false},
    {"printscreen", 44, true}, {"prtsc", 44, true},     {"plus", 107, false},    {"minus", 189, false},
    {"grave", 192, false},     {"comma", 188, false},
};

// Characters typed with shift share the code of their unshifted key: "?" is 191 with shift, "/" is
// 191 without. "+" has no entry since it separates hotkey names; "plus" in namedKeys stands in for
// it.
struct CharacterKey
{
    char character;
    std::uint16_t code;
    bool shift;
};

constexpr CharacterKey characterKeys[] = {
    {';', 186, false}, {':', 186, true},   {'=', 187, false}, {',', 188, false},  {'<', 188, true}, {'-', 189, false},
    {'_', 189, true},  {'.', 190, false},  {'>', 190, true},  {'/', 191, false},  {'?', 191, true}, {'`', 192, false},
    {'~', 192, true},  {'[', 219, false},  {'{', 219, true},  {'\\', 220, false}, {'|', 220, true}, {']', 221, false},
    {'}', 221, true},  {'\'', 222, false}, {'"', 222, true},  {'!', 49, true},    {'@', 50, true},  {'#', 51, true},
    {'$', 52, true},   {'%', 53, true},    {'^', 54, true},   {'&', 55, true},    {'*', 56, true},  {'(', 57, true},
    {')', 48, true},
};

// Keys with a SendKeys name are written in braces, while space, minus, grave and comma map to the
// character itself.
struct SendKeysName
{
    std::string_view name;
    std::string_view text;
};

constexpr SendKeysName sendKeysNames[] = {
    {"tab", "{TAB}"},
    {"escape", "{ESCAPE}"},
    {"esc", "{ESCAPE}"},
    {"enter", "{ENTER}"},
    {"return", "{ENTER}"},
    {"space", " "},
    {"backspace", "{BACKSPACE}"},
    {"delete", "{DELETE}"},
    {"del", "{DELETE}"},
    {"up", "{UP}"},
    {"down", "{DOWN}"},
    {"left", "{LEFT}"},
    {"right", "{RIGHT}"},
    {"home", "{HOME}"},
    {"end", "{END}"},
    {"pageup", "{PGUP}"},
    {"pagedown", "{PGDN}"},
    {"plus", "{ADD}"},
    {"minus", "-"},
    {"grave", "`"},
    {"comma", ","},
};

bool isWholeNumber(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// Expects a lower-case name, as parseChord() supplies; "A" finds nothing. A nullopt after a
// supported key makes the whole chord unsupported.
std::optional<WindowsKeyStroke> parseWindowsKeyStroke(std::string_view name)
{
    for (const auto &key : namedKeys)
        if (key.name == name)
            return WindowsKeyStroke{key.code, key.extended, false};
    // f1 gives 112 and f24 gives 135. A lone "f" has no number and goes on to the letter case
    // below.
    if (const auto number = functionKeyNumber(name))
        return WindowsKeyStroke{std::uint16_t(111 + *number), false, false};
    // The size is in bytes, so a single non-ASCII character in UTF-8 is refused here too.
    if (name.size() != 1)
        return std::nullopt;
    const char c = name[0];
    for (const auto &key : characterKeys)
        if (key.character == c)
            return WindowsKeyStroke{key.code, false, key.shift};
    // Letter codes equal the upper-case ASCII values, so "c" gives 67. Digits below use their
    // ASCII values directly.
    if (c >= 'a' && c <= 'z')
        return WindowsKeyStroke{std::uint16_t(c - 'a' + 'A'), false, false};
    if (c >= '0' && c <= '9')
        return WindowsKeyStroke{std::uint16_t(c), false, false};
    return std::nullopt;
}

WindowsKeyStroke windowsModifierKey(KeyModifier modifier)
{
    switch (modifier) {
    case KeyModifier::ctrl:
        return {17, false, false};
    case KeyModifier::shift:
        return {16, false, false};
    case KeyModifier::alt:
        return {18, false, false};
    case KeyModifier::win:
        return {91, true, false};
    }
    return {};
}

WindowsChordPlan planWindowsChord(std::string_view text)
{
    const auto parsed = parseChord<WindowsKeyStroke>(text, parseWindowsKeyStroke);
    // The outcome and unsupported name are copied before the check, so a caller still learns why
    // the events are empty.
    WindowsChordPlan plan{parsed.outcome, {}, parsed.unsupportedName};
    if (parsed.outcome != ParsedChord<WindowsKeyStroke>::Outcome::chord)
        return plan;

    // Shift implied by a character joins the set of modifiers, so "shift+?" presses it once. It is
    // held around the whole chord, not just around its own key.
    auto held = parsed.modifiers;
    for (const auto &key : parsed.keys)
        if (key.impliesShift)
            held.add(KeyModifier::shift);
    const auto modifiers = held.inPressOrder();

    for (const auto modifier : modifiers) {
        const auto key = windowsModifierKey(modifier);
        plan.events.push_back({key.virtualKey, key.extended, false});
    }
    for (const auto &key : parsed.keys)
        plan.events.push_back({key.virtualKey, key.extended, false});
    // Releases mirror the presses, with modifiers last, so each key goes up while its modifiers
    // are still held. "ctrl+?" gives 17, 16, 191 down, then 191, 16, 17 up.
    for (auto key = parsed.keys.rbegin(); key != parsed.keys.rend(); ++key)
        plan.events.push_back({key->virtualKey, key->extended, true});
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
        const auto key = windowsModifierKey(*modifier);
        plan.events.push_back({key.virtualKey, key.extended, true});
    }
    return plan;
}

// Example: "Ctrl+Shift+S" gives "^+s", and "alt+f4" gives "%{F4}".
std::string toSendKeys(std::string_view text)
{
    const auto lowered = asciiLowered(text);
    std::string signs;
    std::string key;
    std::size_t start = 0;
    // The <= gives empty text one pass with an empty piece. After the last piece, end is the size,
    // so start moves one past it and the loop stops.
    while (start <= lowered.size()) {
        auto end = lowered.find('+', start);
        if (end == std::string::npos)
            end = lowered.size();
        const std::string_view piece = std::string_view(lowered).substr(start, end - start);
        if (piece == "ctrl")
            signs += '^';
        else if (piece == "shift")
            signs += '+';
        else if (piece == "alt")
            signs += '%';
        else if (piece == "win" || piece == "meta" || piece == "cmd" || piece == "command")
            signs += '#';
        else
            key = std::string(piece);
        start = end + 1;
    }

    // A key without a table entry is sent as its lower-cased text.
    std::string keyText = key;
    bool named = false;
    for (const auto &entry : sendKeysNames) {
        if (entry.name == key) {
            keyText = std::string(entry.text);
            named = true;
            break;
        }
    }
    // The size test keeps a lone "f" as the letter, while "f5" becomes "{F5}".
    if (!named && key.size() > 1 && key[0] == 'f' && isWholeNumber(std::string_view(key).substr(1)))
        keyText = "{F" + key.substr(1) + "}";
    return signs + keyText;
}

} // namespace bruneld
