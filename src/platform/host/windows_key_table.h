#pragma once

// The Windows key tables: hotkey names to virtual-key codes (US layout) and the SendKeys form
// of a hotkey. Pure data, standard C++ only, so the Linux tests check it; the Win32 backend
// turns the planned events into SendInput records.

#include "platform/host/hotkey_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

struct WindowsKeyStroke
{
    std::uint16_t virtualKey = 0;
    bool extended = false;
    bool impliesShift = false;
    friend bool operator==(const WindowsKeyStroke &, const WindowsKeyStroke &) = default;
};

std::optional<WindowsKeyStroke> parseWindowsKeyStroke(std::string_view name);
WindowsKeyStroke windowsModifierKey(KeyModifier modifier);

struct WindowsKeyEvent
{
    std::uint16_t virtualKey = 0;
    bool extended = false;
    bool release = false;
    friend bool operator==(const WindowsKeyEvent &, const WindowsKeyEvent &) = default;
};

struct WindowsChordPlan
{
    ParsedChord<WindowsKeyStroke>::Outcome outcome = ParsedChord<WindowsKeyStroke>::Outcome::notAChord;
    // Modifiers down (ctrl, shift, alt, win), keys down in order, keys up in reverse, modifiers up.
    std::vector<WindowsKeyEvent> events;
    std::string unsupportedName;
};

WindowsChordPlan planWindowsChord(std::string_view text);

// The WScript.Shell SendKeys text for a hotkey that is no chord: modifier signs in text order,
// then the last non-modifier piece.
std::string toSendKeys(std::string_view text);

} // namespace bruneld
