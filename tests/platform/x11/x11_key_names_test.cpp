/*
 * Checks how the key names of a chord text turn into X11 keysym names, and in which order a chord
 * presses them. One test runs a table of single names through the lookup, the other plans whole
 * chords. Chord planning has three outcomes here: a chord, a chord with an unsupported key, and
 * text that is no chord.
 */
#include "platform/x11/x11_key_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using X11Outcome = ParsedChord<std::string>::Outcome;
using ::testing::ElementsAre;

TEST(X11KeyNames, KeysymNames)
{
    // A character without a listed name becomes U and its code point in hex, padded to four
    // digits: C3 A9 is E9, so U00E9. A lone C3 is incomplete UTF-8 and gives nothing.
    const struct
    {
        const char *name;
        std::optional<std::string> keysym;
    } rows[] = {
        {"tab", "Tab"},
        {"esc", "Escape"},
        {"return", "Return"},
        {"pgup", "Prior"},
        {"pagedown", "Next"},
        {"plus", "KP_Add"},
        {"printscreen", "Print"},
        {"f1", "F1"},
        {"f24", "F24"},
        {"f25", std::nullopt},
        {"z", "z"},
        {"7", "7"},
        {":", "colon"},
        {"\\", "backslash"},
        {"\"", "quotedbl"},
        {"\xC3\xA9", "U00E9"},
        {"\xE6\x97\xA5", "U65E5"},
        {"\xF0\x9F\x98\x80", "U1F600"},
        {"ab", std::nullopt},
        {"\xC3", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(x11KeysymName(row.name), row.keysym) << row.name;
}

TEST(X11KeyNames, ChordPressOrder)
{
    // Modifiers come first in a fixed order, whatever the typed order, letter case or outer
    // spaces.
    const auto plan = planX11Chord(" Shift+z+WIN+ctrl ");
    EXPECT_EQ(plan.outcome, X11Outcome::chord);
    EXPECT_THAT(plan.keysyms, ElementsAre("Control_L", "Shift_L", "Super_L", "z"));

    EXPECT_THAT(planX11Chord("alt+tab").keysyms, ElementsAre("Alt_L", "Tab"));
    // An unknown name is reported as unsupported after a plus, but alone it is no chord.
    EXPECT_EQ(planX11Chord("a+nosuchkey").outcome, X11Outcome::unsupported);
    EXPECT_EQ(planX11Chord("a+nosuchkey").unsupportedName, "nosuchkey");
    EXPECT_EQ(planX11Chord("nosuchkey").outcome, X11Outcome::notAChord);
}

} // namespace
} // namespace bruneld
