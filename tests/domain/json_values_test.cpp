/*
 * Checks the lenient readers that take text, integers and numbers from JSON values of mixed types,
 * and the name tables behind enum parsing and printing. Where a value cannot be used, the readers
 * give nullopt or the caller's fallback. The enum part works on a small sample type with its own
 * EnumTraits.
 */
#include "domain/enum_names.h"
#include "domain/json_values.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld {
namespace {

TEST(JsonValues, ReadText)
{
    // Strings are taken without their quotes, other values in the library's JSON spelling: 3.0
    // keeps its fraction and 1e21 becomes 1e+21. Trimming removes outer spaces only, so " a b "
    // gives "a b".
    const struct
    {
        const char *json;
        std::optional<std::string> text;
        std::optional<std::string> trimmedText;
    } rows[] = {
        {R"("abc")", "abc", "abc"},
        {R"(" a b ")", " a b ", "a b"},
        {R"("")", "", ""},
        {"42", "42", "42"},
        {"-7", "-7", "-7"},
        {"2.5", "2.5", "2.5"},
        {"3.0", "3.0", "3.0"},
        {"0.1", "0.1", "0.1"},
        {"1e21", "1e+21", "1e+21"},
        {"true", "true", "true"},
        {"[1,2]", "[1,2]", "[1,2]"},
        {R"({"a":1})", R"({"a":1})", R"({"a":1})"},
        // Null is no text, like a missing key: never the word "null".
        {"null", std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        const Json map = {{"k", Json::parse(row.json)}};
        EXPECT_EQ(readText(map, "k", Trim::no), row.text) << row.json;
        EXPECT_EQ(readText(map, "k", Trim::yes), row.trimmedText) << row.json;
        EXPECT_EQ(readText(&map["k"], Trim::no), row.text) << row.json;
        // The fallback steps in only where there is no text. An empty string is text and stays
        // empty.
        EXPECT_EQ(readText(map, "k", Trim::no, "fallback"), row.text.value_or("fallback")) << row.json;
    }
    EXPECT_EQ(readText(Json{{"k", 1}}, "other", Trim::no), std::nullopt);
    // A value that is no object has no keys, so the lookup ends like one for a missing key.
    EXPECT_EQ(readText(Json::array({1}), "k", Trim::yes, "x"), "x") << "no object";
    EXPECT_EQ(readText(nullptr, Trim::no), std::nullopt);
}

TEST(JsonValues, LenientInteger)
{
    // JSON numbers round half away from zero, 2.5 to 3 and -2.5 to -3, and are clamped to the
    // 64-bit range. Text is read more strictly: outer spaces and a plus sign pass, but a fraction
    // or an overflow gives nullopt. So 18446744073709551615 gives the maximum, while the overlong
    // text gives nothing.
    const struct
    {
        const char *json;
        std::optional<std::int64_t> expected;
    } rows[] = {
        {"5", 5},
        {"2.5", 3},
        {"-2.5", -3},
        {"2.4", 2},
        {R"("12")", 12},
        {R"(" -4 ")", -4},
        {R"("+3")", 3},
        {R"("1.5")", std::nullopt},
        {R"("x")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {R"("")", std::nullopt},
        {"1e300", std::numeric_limits<std::int64_t>::max()},
        {"-1e300", std::numeric_limits<std::int64_t>::min()},
        {"18446744073709551615", std::numeric_limits<std::int64_t>::max()},
        {R"("99999999999999999999")", std::nullopt},
    };
    for (const auto &row : rows) {
        const Json value = Json::parse(row.json);
        EXPECT_EQ(readLenientInteger(&value), row.expected) << row.json;
    }
    EXPECT_EQ(readLenientInteger(nullptr), std::nullopt);
    // The parser refuses 1e400, but a value built in code can still be non-finite.
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const Json value = bad;
        EXPECT_EQ(readLenientInteger(&value), std::nullopt);
        EXPECT_EQ(readLenientNumber(&value), std::nullopt);
    }
}

TEST(JsonValues, LenientNumber)
{
    // The words "NaN" and "Infinity" must be refused by name, since the standard conversion
    // functions accept them as numbers.
    const struct
    {
        const char *json;
        std::optional<double> expected;
    } rows[] = {
        {"5", 5.0},
        {"2.25", 2.25},
        {R"(" 1.5 ")", 1.5},
        {R"("3e2")", 300.0},
        {R"("-0.5")", -0.5},
        {R"("abc")", std::nullopt},
        {R"("NaN")", std::nullopt},
        {R"("Infinity")", std::nullopt},
        {"false", std::nullopt},
    };
    for (const auto &row : rows) {
        const Json value = Json::parse(row.json);
        EXPECT_EQ(readLenientNumber(&value), row.expected) << row.json;
    }
}

enum class Sample { first, second };

} // namespace

// The unnamed namespace is closed before this point because a template can be specialized only in
// a namespace that encloses the primary template.
template <>
struct EnumTraits<Sample>
{
    static constexpr std::string_view typeName = "Sample";
    // The names stand in the order of the enumerators, as nothing else links them: second has the
    // value 1 and its name is at index 1. Swapping the two would swap what name() and parseEnum
    // give.
    static constexpr std::array names = {std::string_view("first"), std::string_view("second")};
};

namespace {

TEST(EnumNames, NameParseAndLogForm)
{
    EXPECT_EQ(name(Sample::second), "second");
    EXPECT_EQ(parseEnum<Sample>("first"), Sample::first);
    // Names match exactly, including case, and an empty text matches none.
    EXPECT_EQ(parseEnum<Sample>("First"), std::nullopt);
    EXPECT_EQ(parseEnum<Sample>(""), std::nullopt);
    EXPECT_EQ(logForm(Sample::first), "Sample.first");
}

} // namespace
} // namespace bruneld
