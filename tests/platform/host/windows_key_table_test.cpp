/*
 * Checks the two ways a hotkey text becomes Windows input. The planner turns it into key events:
 * presses, then releases in reverse. If it finds no key it knows to start with, it answers
 * notAChord and the caller uses SendKeys text instead, which the last test covers. An unknown name
 * after a known key is an error that plans nothing.
 */
#include "platform/host/windows_key_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using Outcome = ParsedChord<WindowsKeyStroke>::Outcome;

// The last field tells a press from a release: false here, true in up().
WindowsKeyEvent down(std::uint16_t code, bool extended = false)
{
    return {code, extended, false};
}
WindowsKeyEvent up(std::uint16_t code, bool extended = false)
{
    return {code, extended, true};
}

TEST(WindowsKeyTable, ChordEvents)
{
    // Modifiers are pressed before other keys wherever they stand in the text, so "shift+z+ctrl"
    // gives the same events as "ctrl+shift+z". Other keys keep their order and their repeats. A
    // character such as ":" brings its own shift (16), which in "ctrl+:" goes after ctrl (17).
    const struct
    {
        const char *text;
        std::vector<WindowsKeyEvent> events;
    } rows[] = {
        {"ctrl+shift+z", {down(17), down(16), down(90), up(90), up(16), up(17)}},
        {"shift+z+ctrl", {down(17), down(16), down(90), up(90), up(16), up(17)}},
        {"  CTRL + Shift + Z ", {down(17), down(16), down(90), up(90), up(16), up(17)}},
        {":", {down(16), down(186), up(186), up(16)}},
        {"ctrl+:", {down(17), down(16), down(186), up(186), up(16), up(17)}},
        {"win", {down(91, true), up(91, true)}},
        {"ctrl", {down(17), up(17)}},
        {"a+a", {down(65), down(65), up(65), up(65)}},
        {"right", {down(39, true), up(39, true)}},
        {"numlock", {down(144), up(144)}},
        {"f13", {down(124), up(124)}},
        {"ctrl++", {down(17), up(17)}},
        {"plus", {down(107), up(107)}},
        {"alt+win+ctrl+del",
         {down(17), down(18), down(91, true), down(46, true), up(46, true), up(91, true), up(18), up(17)}},
        {"ctrl+shift+a+b", {down(17), down(16), down(65), down(66), up(66), up(65), up(16), up(17)}},
        {"!", {down(16), down(49), up(49), up(16)}},
        {"7", {down(55), up(55)}},
    };
    for (const auto &row : rows) {
        const auto plan = planWindowsChord(row.text);
        EXPECT_EQ(plan.outcome, Outcome::chord) << row.text;
        EXPECT_EQ(plan.events, row.events) << row.text;
    }
}

TEST(WindowsKeyTable, UnknownNames)
{
    // First key unknown: the caller falls back to SendKeys.
    EXPECT_EQ(planWindowsChord("f25").outcome, Outcome::notAChord);
    EXPECT_EQ(planWindowsChord("\xC3\xA9").outcome, Outcome::notAChord);
    // A modifier doesn't count as the first key, so this is still a case for the fallback.
    EXPECT_EQ(planWindowsChord("ctrl+\xC3\xA9").outcome, Outcome::notAChord);
    EXPECT_EQ(planWindowsChord(" + ").outcome, Outcome::notAChord);
    // After a key: rejected, nothing planned.
    const auto plan = planWindowsChord("a+\xC3\xA9");
    EXPECT_EQ(plan.outcome, Outcome::unsupported);
    EXPECT_EQ(plan.unsupportedName, "\xC3\xA9");
    // The known "a" must not be pressed either, so no events are left over.
    EXPECT_TRUE(plan.events.empty());
    EXPECT_EQ(unsupportedHotkeyMessage(plan.unsupportedName),
              "Invalid argument(s): Unsupported hotkey token: \xC3\xA9");
}

TEST(WindowsKeyTable, FortyNamesUseTheFirst32)
{
    // Forty names are cut to 32, and each gives one press and one release: 64 events.
    std::string text = "a";
    for (int i = 1; i < 40; ++i)
        text += "+a";
    EXPECT_EQ(planWindowsChord(text).events.size(), 64u);
}

TEST(WindowsKeyTable, SendKeysText)
{
    // SendKeys text follows rules of its own. Modifiers become the prefixes ^ + % #, and of
    // several keys only the last is kept, so "a+b" gives "b". Its names differ from the lookup's
    // too: "control" adds no prefix, and "pgup" passes through as plain text where "pageup"
    // becomes {PGUP}.
    const struct
    {
        const char *text;
        const char *keys;
    } rows[] = {
        {"f25", "{F25}"},
        {"ctrl+\xC3\xA9", "^\xC3\xA9"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"ctrl+shift+alt+win+x", "^+%#x"},
        {"cmd+tab", "#{TAB}"},
        {"Escape", "{ESCAPE}"},
        {"space", " "},
        {"plus", "{ADD}"},
        {"comma", ","},
        {"grave", "`"},
        {"a+b", "b"},
        {"control+x", "x"},
        {"ctrl", "^"},
        {"pageup", "{PGUP}"},
        {"pgup", "pgup"},
        {"f5", "{F5}"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(toSendKeys(row.text), row.keys) << row.text;
}

} // namespace
} // namespace bruneld
