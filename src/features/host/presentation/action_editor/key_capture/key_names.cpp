/*
 * Maps Qt key codes to the names that are stored, and those names to short labels for display.
 * keyName() tries the table of special keys first, then the function keys, the comma, letters and
 * finally printable ASCII, so the order of its tests decides the name. The label lookup works on
 * the names alone and needs no key code.
 */
#include "features/host/presentation/action_editor/key_capture/key_names.h"

#include <Qt>

#include <array>
#include <utility>

namespace bruneld {

namespace {

struct NamedKey
{
    int key;
    const char *name;
};

// Super keys and Backtab fold into their usual names, so held keys tracked by name fold too.
constexpr std::array namedKeys = {
    NamedKey{Qt::Key_Control, "ctrl"},
    NamedKey{Qt::Key_Shift, "shift"},
    NamedKey{Qt::Key_Alt, "alt"},
    NamedKey{Qt::Key_Meta, "win"},
    NamedKey{Qt::Key_Super_L, "win"},
    NamedKey{Qt::Key_Super_R, "win"},
    NamedKey{Qt::Key_Tab, "tab"},
    NamedKey{Qt::Key_Backtab, "tab"},
    NamedKey{Qt::Key_Escape, "escape"},
    NamedKey{Qt::Key_Return, "enter"},
    NamedKey{Qt::Key_Enter, "enter"},
    NamedKey{Qt::Key_Backspace, "backspace"},
    NamedKey{Qt::Key_Delete, "delete"},
    NamedKey{Qt::Key_Up, "up"},
    NamedKey{Qt::Key_Down, "down"},
    NamedKey{Qt::Key_Left, "left"},
    NamedKey{Qt::Key_Right, "right"},
    NamedKey{Qt::Key_Space, "space"},
    NamedKey{Qt::Key_Home, "home"},
    NamedKey{Qt::Key_End, "end"},
    NamedKey{Qt::Key_PageUp, "pageup"},
    NamedKey{Qt::Key_PageDown, "pagedown"},
    NamedKey{Qt::Key_Insert, "insert"},
    NamedKey{Qt::Key_Print, "printscreen"},
    NamedKey{Qt::Key_Pause, "pause"},
    NamedKey{Qt::Key_CapsLock, "capslock"},
    NamedKey{Qt::Key_NumLock, "numlock"},
    NamedKey{Qt::Key_ScrollLock, "scrolllock"},
    // "+" separates a hotkey's names.
    NamedKey{Qt::Key_Plus, "plus"},
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> displayLabels = {{
    {"up", "↑"},
    {"down", "↓"},
    {"left", "←"},
    {"right", "→"},
    {"space", "␣"},
    {"enter", "⏎"},
    {"backspace", "⌫"},
    {"tab", "⇥"},
    {"escape", "Esc"},
    {"plus", "+"},
    {"comma", ","},
}};

} // namespace

std::string keyName(int qtKey, KeyNameUse use)
{
    // The table must come before the ASCII range below: Key_Plus is the code of "+", which would
    // otherwise be returned as itself and read as a separator.
    for (const NamedKey &named : namedKeys) {
        if (named.key == qtKey)
            return named.name;
    }
    // The function keys have consecutive codes, so Key_F5 gives 4 + 1, "f5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return "f" + std::to_string(qtKey - Qt::Key_F1 + 1);
    // For a hotkey the comma falls through to the ASCII range and is named ",".
    if (qtKey == Qt::Key_Comma && use == KeyNameUse::sequence)
        return "comma";
    // Qt gives a letter key its upper case code whether or not Shift is down, so Key_C is "c" in
    // both cases.
    if (qtKey >= 'A' && qtKey <= 'Z')
        return std::string(1, char(qtKey - 'A' + 'a'));
    // Digits (the keypad's too: their key is the digit) and ASCII punctuation.
    if (qtKey > 0x20 && qtKey < 0x7F)
        return std::string(1, char(qtKey));
    // Both captures return early on an empty name, so such a key changes nothing.
    return {};
}

bool isModifierName(std::string_view name)
{
    return name == "ctrl" || name == "shift" || name == "alt" || name == "win";
}

std::string keyDisplayLabel(std::string_view name)
{
    for (const auto &[key, label] : displayLabels) {
        if (key == name)
            return std::string(label);
    }
    // Only the bytes a to z change, so "f5" becomes "F5", and digits, punctuation and any
    // non-ASCII bytes stay as they are.
    std::string upper(name);
    for (char &c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return upper;
}

} // namespace bruneld
