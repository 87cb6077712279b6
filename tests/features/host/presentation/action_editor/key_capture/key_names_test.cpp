/*
 * Pins down how Qt key codes become the text names the key capture records, how those names become
 * the labels a user sees, and which names count as modifiers. Each test runs a table or list of
 * names through one plain function, so neither a widget nor a key event is involved.
 */
#include "features/host/presentation/action_editor/key_capture/key_names.h"

#include <gtest/gtest.h>

#include <Qt>

namespace bruneld {
namespace {

// The comma is the one row whose two uses differ: a sequence joins its entries with ",", so there
// the key must be spelled "comma". The plus key is spelled out in both uses because "+" joins the
// keys of a hotkey. An empty name means the key cannot be recorded.
TEST(KeyNames, NamesComeFromTheKey)
{
    const struct
    {
        int key;
        const char *hotkey;
        const char *sequence;
    } rows[] = {
        {Qt::Key_Control, "ctrl", "ctrl"},
        {Qt::Key_Shift, "shift", "shift"},
        {Qt::Key_Alt, "alt", "alt"},
        {Qt::Key_Meta, "win", "win"},
        {Qt::Key_Super_L, "win", "win"},
        {Qt::Key_Super_R, "win", "win"},
        {Qt::Key_Tab, "tab", "tab"},
        {Qt::Key_Backtab, "tab", "tab"},
        {Qt::Key_Return, "enter", "enter"},
        {Qt::Key_Enter, "enter", "enter"},
        {Qt::Key_Escape, "escape", "escape"},
        {Qt::Key_Backspace, "backspace", "backspace"},
        {Qt::Key_Delete, "delete", "delete"},
        {Qt::Key_Up, "up", "up"},
        {Qt::Key_PageDown, "pagedown", "pagedown"},
        {Qt::Key_Space, "space", "space"},
        {Qt::Key_F1, "f1", "f1"},
        {Qt::Key_F12, "f12", "f12"},
        {Qt::Key_F24, "f24", "f24"},
        {Qt::Key_Print, "printscreen", "printscreen"},
        {Qt::Key_Pause, "pause", "pause"},
        {Qt::Key_CapsLock, "capslock", "capslock"},
        {Qt::Key_NumLock, "numlock", "numlock"},
        {Qt::Key_ScrollLock, "scrolllock", "scrolllock"},
        {Qt::Key_A, "a", "a"},
        {Qt::Key_Z, "z", "z"},
        {Qt::Key_0, "0", "0"},
        {Qt::Key_9, "9", "9"},
        {Qt::Key_Minus, "-", "-"},
        {Qt::Key_Slash, "/", "/"},
        {Qt::Key_BracketLeft, "[", "["},
        {Qt::Key_Plus, "plus", "plus"},
        {Qt::Key_Comma, ",", "comma"},
        {Qt::Key_AltGr, "", ""},
        {Qt::Key_Dead_Acute, "", ""},
        {Qt::Key_VolumeUp, "", ""},
        {Qt::Key_Adiaeresis, "", ""},
        {Qt::Key_unknown, "", ""},
        {0, "", ""},
    };
    for (const auto &row : rows) {
        // Prints a failing key in hex, the form in which Qt lists its key codes.
        EXPECT_EQ(keyName(row.key, KeyNameUse::hotkey), row.hotkey) << std::hex << row.key;
        EXPECT_EQ(keyName(row.key, KeyNameUse::sequence), row.sequence) << std::hex << row.key;
    }
}

TEST(KeyNames, DisplayLabels)
{
    // Names without a symbol or a special spelling are put in upper case, so "pageup" shows as
    // "PAGEUP", while "plus" and "comma" turn back into the characters they stand for.
    const struct
    {
        const char *name;
        const char *label;
    } rows[] = {
        {"up", "↑"},    {"down", "↓"},      {"left", "←"}, {"right", "→"},       {"space", "␣"},
        {"enter", "⏎"}, {"backspace", "⌫"}, {"tab", "⇥"},  {"escape", "Esc"},    {"plus", "+"},
        {"comma", ","}, {"a", "A"},         {"f5", "F5"},  {"pageup", "PAGEUP"}, {"-", "-"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(keyDisplayLabel(row.name), row.label) << row.name;
}

TEST(KeyNames, Modifiers)
{
    for (const char *name : {"ctrl", "shift", "alt", "win"})
        EXPECT_TRUE(isModifierName(name)) << name;
    // "meta" is no modifier name because Qt::Key_Meta is recorded as "win"; the empty name of an
    // unnamed key must not pass either.
    for (const char *name : {"a", "tab", "meta", ""})
        EXPECT_FALSE(isModifierName(name)) << name;
}

} // namespace
} // namespace bruneld
