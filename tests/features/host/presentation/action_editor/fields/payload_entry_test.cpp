/*
 * Checks how an editor's input is written into an action's JSON payload and how typed text becomes
 * an integer. Each test runs a table whose rows hold the input and the whole expected result.
 * Writing an entry gives back a changed copy of the action, parsing gives no value for text it
 * cannot read, and the integer field function puts a fallback and optional bounds on top of that.
 */
#include "features/host/presentation/action_editor/fields/payload_entry.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

ActionDefinition withPayload(Json payload)
{
    return ActionDefinition{.id = "a1", .label = "A", .kind = ActionKind::keystroke, .payload = std::move(payload)};
}

TEST(PayloadEntry, WritesByTheOneRule)
{
    // Four entries, so that a row shows both what was written and what was left alone.
    const Json start = {{"value", "ctrl+c"}, {"keys", "ctrl+v"}, {"sequence", "a,b"}, {"other", 7}};
    const struct
    {
        const char *name;
        const char *key;
        // No value removes the key. Blank text does so too, unless removeWhenEmpty is false, in
        // which case "" is stored. Numbers and false are kept as they are: false does not count as
        // empty.
        std::optional<Json> value;
        PayloadEntryOptions options;
        Json expected;
    } rows[] = {
        {"text trimmed",
         "value",
         Json("  ctrl+x "),
         {},
         {{"value", "ctrl+x"}, {"keys", "ctrl+v"}, {"sequence", "a,b"}, {"other", 7}}},
        {"blank text removes", "value", Json("   "), {}, {{"keys", "ctrl+v"}, {"sequence", "a,b"}, {"other", 7}}},
        {"kept empty text",
         "value",
         Json("  "),
         {.removeWhenEmpty = false},
         {{"value", ""}, {"keys", "ctrl+v"}, {"sequence", "a,b"}, {"other", 7}}},
        {"no value removes", "other", std::nullopt, {}, {{"value", "ctrl+c"}, {"keys", "ctrl+v"}, {"sequence", "a,b"}}},
        {"integer kept",
         "repeat",
         Json(25),
         {},
         {{"value", "ctrl+c"}, {"keys", "ctrl+v"}, {"sequence", "a,b"}, {"other", 7}, {"repeat", 25}}},
        {"boolean kept",
         "isOn",
         Json(false),
         {},
         {{"value", "ctrl+c"}, {"keys", "ctrl+v"}, {"sequence", "a,b"}, {"other", 7}, {"isOn", false}}},
        {"removeKeys first",
         "value",
         Json("ctrl+c"),
         {.removeKeys = {"keys", "sequence"}},
         {{"value", "ctrl+c"}, {"other", 7}}},
        {"removeKeys then remove", "sequence", Json(""), {.removeKeys = {"keys", "value"}}, {{"other", 7}}},
    };
    // The last row, traced: removeKeys takes out "keys" and "value", then the blank text removes
    // "sequence", which leaves only "other".
    for (const auto &row : rows) {
        const ActionDefinition before = withPayload(start);
        const ActionDefinition after = updatePayloadEntry(before, row.key, row.value, row.options);
        EXPECT_EQ(after.payload, row.expected) << row.name;
        EXPECT_EQ(before.payload, start) << row.name << ": the old action is not changed";
        EXPECT_EQ(after.id, before.id) << row.name;
    }
}

TEST(PayloadEntry, ParsesTypedIntegers)
{
    // A single sign may stand before the digits or the 0x prefix, so "-0x10" is -16, but not apart
    // from them. Outer spaces are ignored. Values outside 64 bits give nothing rather than
    // wrapping: 0x8000000000000000 is one above INT64_MAX and does not turn negative.
    const struct
    {
        const char *text;
        std::optional<std::int64_t> expected;
    } rows[] = {
        {"42", 42},
        {"  -5 ", -5},
        {"+7", 7},
        {"0x1F", 31},
        {"-0x10", -16},
        {"0X0a", 10},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"0x8000000000000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"0x", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1 2", std::nullopt},
        {"0xg", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(parseEditorInteger(row.text), row.expected) << '"' << row.text << '"';
}

TEST(PayloadEntry, IntegerFieldsFallBackAndClamp)
{
    // A readable number is clamped, so "25" in 1 to 20 gives 20, while unreadable text takes the
    // fallback. A number too large for 64 bits counts as unreadable: twenty nines give the
    // fallback 15, not the largest integer. Without bounds, "-5" passes unchanged.
    const struct
    {
        const char *text;
        std::int64_t fallback;
        std::optional<IntegerBounds> bounds;
        std::int64_t expected;
    } rows[] = {
        {"0", 1, IntegerBounds{1, 20}, 1},       {"25", 1, IntegerBounds{1, 20}, 20},
        {"abc", 1, IntegerBounds{1, 20}, 1},     {"", 1, IntegerBounds{1, 20}, 1},
        {"1000", 1, IntegerBounds{1, 500}, 500}, {"-5", 60, std::nullopt, -5},
        {"abc", 60, std::nullopt, 60},           {"99999999999999999999", 15, std::nullopt, 15},
    };
    for (const auto &row : rows)
        EXPECT_EQ(editorInteger(row.text, row.fallback, row.bounds), row.expected) << '"' << row.text << '"';
}

} // namespace
} // namespace bruneld
