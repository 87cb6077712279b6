/*
 * Checks the text helpers that take a typed hotkey apart: splitting it at plus signs, looking up
 * modifier names, reading function-key numbers and ordering held modifiers. Each helper is called
 * on its own with plain values, so no keyboard or window system takes part. Lookup expects names
 * that are already lowered, which is the form the splitter returns.
 */
#include "platform/host/hotkey_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld {
namespace {

using ::testing::ElementsAre;

TEST(HotkeyText, SplitTrimsLowersAndDropsEmptyNames)
{
    EXPECT_THAT(splitKeystrokeParts(" Ctrl + SHIFT+z "), ElementsAre("ctrl", "shift", "z"));
    EXPECT_THAT(splitKeystrokeParts("ctrl++"), ElementsAre("ctrl"));
    EXPECT_THAT(splitKeystrokeParts(" + \t+"), ElementsAre());
    EXPECT_THAT(splitKeystrokeParts(""), ElementsAre());
}

TEST(HotkeyText, SplitKeepsTheFirst32Names)
{
    std::string text;
    // Forty one-letter names, starting again at a after z, so the text holds eight more than the
    // split keeps.
    for (int i = 0; i < 40; ++i)
        text += (i == 0 ? "" : "+") + std::string(1, char('a' + i % 26));
    const auto names = splitKeystrokeParts(text);
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names.front(), "a");
    EXPECT_EQ(names.back(), "f"); // the 32nd name: 'a' + 31 % 26
}

TEST(HotkeyText, ModifierNames)
{
    // The lookup compares case exactly, so "Ctrl" has no modifier although "ctrl" has one.
    const struct
    {
        const char *name;
        std::optional<KeyModifier> modifier;
    } rows[] = {
        {"ctrl", KeyModifier::ctrl}, {"control", KeyModifier::ctrl}, {"shift", KeyModifier::shift},
        {"alt", KeyModifier::alt},   {"option", KeyModifier::alt},   {"win", KeyModifier::win},
        {"meta", KeyModifier::win},  {"cmd", KeyModifier::win},      {"command", KeyModifier::win},
        {"super", std::nullopt},     {"ctl", std::nullopt},          {"Ctrl", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(modifierFromLabel(row.name), row.modifier) << row.name;
}

TEST(HotkeyText, FunctionKeyNumbers)
{
    EXPECT_EQ(functionKeyNumber("f1"), 1);
    EXPECT_EQ(functionKeyNumber("f24"), 24);
    EXPECT_EQ(functionKeyNumber("f25"), std::nullopt);
    EXPECT_EQ(functionKeyNumber("f0"), std::nullopt);
    EXPECT_EQ(functionKeyNumber("f"), std::nullopt);
    EXPECT_EQ(functionKeyNumber("fx"), std::nullopt);
}

TEST(HotkeyText, ModifiersPressInFixedOrder)
{
    // Added as win, shift, ctrl, shift, the set still answers ctrl, shift, win: neither the order
    // of adding nor a repeat shows in the result.
    KeyModifiers modifiers;
    modifiers.add(KeyModifier::win);
    modifiers.add(KeyModifier::shift);
    modifiers.add(KeyModifier::ctrl);
    modifiers.add(KeyModifier::shift);
    EXPECT_THAT(modifiers.inPressOrder(), ElementsAre(KeyModifier::ctrl, KeyModifier::shift, KeyModifier::win));
}

} // namespace
} // namespace bruneld
