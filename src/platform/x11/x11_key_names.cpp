/*
 * Translates chord text into the X keysym names to press. planX11Chord() hands x11KeysymName() to
 * the chord parser as its key lookup, then puts the modifiers' keysyms ahead of the keys. The
 * lookup tries the named keys first, then function keys, then a single UTF-8 code point, and gives
 * nothing when all three fail. The tables are constant, so no state is kept between calls.
 */
#include "platform/x11/x11_key_names.h"

#include <cstdio>

namespace bruneld {
namespace {

struct Named
{
    std::string_view name;
    std::string_view keysym;
};

constexpr Named namedKeys[] = {
    {"tab", "Tab"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"enter", "Return"},
    {"return", "Return"},
    {"space", "space"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Prior"},
    {"pgup", "Prior"},
    {"pagedown", "Next"},
    {"pgdn", "Next"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"pause", "Pause"},
    {"capslock", "Caps_Lock"},
    {"numlock", "Num_Lock"},
    {"scrolllock", "Scroll_Lock"},
    {"printscreen", "Print"},
    {"prtsc", "Print"},
    {"plus", "KP_Add"},
    {"minus", "minus"},
    {"grave", "grave"},
    // A key sequence names "," so, as "," separates its entries.
    {"comma", "comma"},
};

struct Character
{
    char character;
    std::string_view keysym;
};

// Punctuation whose keysym name differs from the character; lower-case letters and digits name
// themselves and need no entry. '+' has none, so the lookup knows it only as the word "plus".
constexpr Character characters[] = {
    {';', "semicolon"},  {':', "colon"},       {'=', "equal"},        {',', "comma"},       {'<', "less"},
    {'-', "minus"},      {'_', "underscore"},  {'.', "period"},       {'>', "greater"},     {'/', "slash"},
    {'?', "question"},   {'`', "grave"},       {'~', "asciitilde"},   {'[', "bracketleft"}, {'{', "braceleft"},
    {'\\', "backslash"}, {'|', "bar"},         {']', "bracketright"}, {'}', "braceright"},  {'\'', "apostrophe"},
    {'"', "quotedbl"},   {'!', "exclam"},      {'@', "at"},           {'#', "numbersign"},  {'$', "dollar"},
    {'%', "percent"},    {'^', "asciicircum"}, {'&', "ampersand"},    {'*', "asterisk"},    {'(', "parenleft"},
    {')', "parenright"},
};

// The one code point of a name, or nothing when the name holds more (or invalid UTF-8).
std::optional<char32_t> singleCodePoint(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(name[0]);
    // The lead byte's high bits give the sequence length; a continuation byte or an invalid lead
    // gives 0.
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    // The exact size match also keeps the loop below inside the name.
    if (length == 0 || name.size() != length)
        return std::nullopt;
    // The mask keeps the lead's payload bits, 0x1F for length 2: the bytes C3 A9 give 3, then 3 *
    // 64 + 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(name[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

} // namespace

std::optional<std::string> x11KeysymName(std::string_view name)
{
    for (const auto &key : namedKeys)
        if (key.name == name)
            return std::string(key.keysym);
    if (const auto number = functionKeyNumber(name))
        return "F" + std::to_string(*number);
    const auto code = singleCodePoint(name);
    if (!code)
        return std::nullopt;
    if (*code < 0x80) {
        const char c = char(*code);
        for (const auto &key : characters)
            if (key.character == c)
                return std::string(key.keysym);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return std::string(1, c);
        // Capital letters, '+', a space and ASCII control characters end here, without a keysym.
        return std::nullopt;
    }
    // Leaves out the C1 control characters, the UTF-16 surrogates and values past the end of
    // Unicode.
    if (*code < 0xA0 || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
        return std::nullopt;
    char hex[16];
    // Pads to at least four digits, so 0xE9 becomes "U00E9"; the longest result, "U10FFFF", fits
    // the buffer with its terminator.
    std::snprintf(hex, sizeof hex, "U%04X", unsigned(*code));
    return std::string(hex);
}

std::string x11ModifierKeysym(KeyModifier modifier)
{
    switch (modifier) {
    case KeyModifier::ctrl:
        return "Control_L";
    case KeyModifier::shift:
        return "Shift_L";
    case KeyModifier::alt:
        return "Alt_L";
    case KeyModifier::win:
        return "Super_L";
    }
    // Reached only by a value that none of the cases names.
    return {};
}

X11ChordPlan planX11Chord(std::string_view text)
{
    const auto parsed = parseChord<std::string>(text, x11KeysymName);
    X11ChordPlan plan{parsed.outcome, {}, parsed.unsupportedName};
    // Without a chord the plan carries the outcome and the unsupported name, but no keysyms.
    if (parsed.outcome != ParsedChord<std::string>::Outcome::chord)
        return plan;
    // Modifiers go first so that they are already down when the keys are pressed.
    for (const auto modifier : parsed.modifiers.inPressOrder())
        plan.keysyms.push_back(x11ModifierKeysym(modifier));
    plan.keysyms.insert(plan.keysyms.end(), parsed.keys.begin(), parsed.keys.end());
    return plan;
}

} // namespace bruneld
