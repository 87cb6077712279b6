#pragma once

// The names the key capture records: one pure function of the event's key (Qt::Key), never of
// its text, which holds control characters while Ctrl is down. Every name is one that the
// Windows and X11 key tables both read; any other key has the empty name and is ignored.

#include <string>
#include <string_view>

namespace bruneld {

// In a sequence "," separates entries, so the comma key is named "comma" there.
enum class KeyNameUse { hotkey, sequence };

std::string keyName(int qtKey, KeyNameUse use = KeyNameUse::hotkey);

// ctrl, shift, alt or win.
bool isModifierName(std::string_view name);

// The short label of a recorded name (arrows, ⏎, Esc, "+" for plus, ...); any other name in
// upper case.
std::string keyDisplayLabel(std::string_view name);

} // namespace bruneld
