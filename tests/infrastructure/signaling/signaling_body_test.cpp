/*
 * Checks how single values are read from a message body and how a number becomes a line index:
 * absent or null gives nullopt from the optional readers, while a present value of another kind
 * throws.
 */
#include "infrastructure/signaling/signaling_body.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld::test {
namespace {

TEST(SignalingBodyTest, ValuesOfTheWrongKindThrowAndAbsentOrNullReadAsNothing)
{
    const Json body{{"text", "a"}, {"null", nullptr}, {"number", 3}, {"real", 1.5}, {"list", Json::array()}};
    EXPECT_EQ(optionalBodyText(body, "text"), "a");
    EXPECT_EQ(optionalBodyText(body, "null"), std::nullopt);
    EXPECT_EQ(optionalBodyText(body, "missing"), std::nullopt);
    EXPECT_THROW(optionalBodyText(body, "number"), SignalingBodyError);
    EXPECT_THROW(requiredBodyText(body, "missing"), SignalingBodyError);
    EXPECT_EQ(requiredBodyText(body, "text"), "a");
    EXPECT_EQ(optionalBodyInteger(body, "number"), 3);
    EXPECT_EQ(optionalBodyInteger(body, "null"), std::nullopt);
    EXPECT_THROW(optionalBodyInteger(body, "real"), SignalingBodyError);
    EXPECT_THROW(optionalBodyInteger(body, "list"), SignalingBodyError);
    // The list names the keys whatever their values, so the null one appears as well.
    EXPECT_EQ(bodyKeyList(body), "(text, null, number, real, list)") << "in the order they came";
    EXPECT_EQ(bodyKeyList(Json::array()), "()");
}

TEST(SignalingBodyTest, ALineIndexMustFitAnInt)
{
    EXPECT_EQ(lineIndexOf(0), 0);
    EXPECT_EQ(lineIndexOf(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(lineIndexOf(-1), std::nullopt);
    // Widening to 64 bits before the addition avoids int overflow: with a 32-bit int the argument
    // is 2147483648, one past the largest index accepted.
    EXPECT_EQ(lineIndexOf(std::int64_t{std::numeric_limits<int>::max()} + 1), std::nullopt);
    EXPECT_EQ(lineIndexOf(std::nullopt), std::nullopt);
}

} // namespace
} // namespace bruneld::test
