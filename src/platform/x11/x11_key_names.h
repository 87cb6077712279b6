#pragma once

// Hotkey names to X keysym names, the same names as the Windows tables. Xlib-free.

#include "platform/host/hotkey_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// A named key, a function key, or one character: ASCII by its keysym name, any other single
// code point as "U" and its hex digits (so the layout need not have it).
std::optional<std::string> x11KeysymName(std::string_view name);
std::string x11ModifierKeysym(KeyModifier modifier);

struct X11ChordPlan
{
    ParsedChord<std::string>::Outcome outcome = ParsedChord<std::string>::Outcome::notAChord;
    std::vector<std::string> keysyms; // in press order: ctrl, shift, alt, win, then the keys
    std::string unsupportedName;
};

X11ChordPlan planX11Chord(std::string_view text);

} // namespace bruneld
