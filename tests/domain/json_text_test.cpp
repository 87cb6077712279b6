#include "domain/json_text.h"
#include "domain/profile_bundle.h"
#include "domain/record_error.h"

#include <gtest/gtest.h>

#include <string>

namespace bruneld {
namespace {

std::string nestedArrays(int depth, const std::string &inner = "")
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

TEST(JsonText, DepthLimit)
{
    const struct
    {
        const char *name;
        std::string text;
        bool accepted;
    } rows[] = {
        {"64 arrays", nestedArrays(kMaxJsonDepth), true},
        {"65 arrays", nestedArrays(kMaxJsonDepth + 1), false},
        {"63 arrays in an object", R"({"x":)" + nestedArrays(kMaxJsonDepth - 1) + "}", true},
        {"64 arrays in an object", R"({"x":)" + nestedArrays(kMaxJsonDepth) + "}", false},
        {"100000 arrays", nestedArrays(100000), false},
        {"100000 unclosed arrays", std::string(100000, '['), false},
        {"brackets in a string", R"({"x":")" + std::string(1000, '[') + R"("})", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.accepted) {
            EXPECT_NO_THROW(parseJsonText(row.text));
            continue;
        }
        try {
            parseJsonText(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const JsonTextError &error) {
            EXPECT_TRUE(error.tooDeep());
            EXPECT_NE(std::string(error.what()).find("64"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(tryParseJsonText(row.text));
    }
}

// The library's message carries the whole token read so far: a text of a megabyte must not give
// an error of a megabyte (it is logged and shown).
TEST(JsonText, TheErrorOfAHugeBrokenTextIsShort)
{
    const std::string text = R"({"id":"p1","name":")" + std::string(1000000, 'x');
    try {
        parseJsonText(text);
        ADD_FAILURE() << "accepted";
    } catch (const JsonTextError &error) {
        EXPECT_LT(std::string(error.what()).size(), 400u) << error.what();
        EXPECT_NE(std::string(error.what()).find("parse error"), std::string::npos) << error.what();
    }
}

TEST(JsonText, MalformedIsNoDepthError)
{
    for (const char *text : {"", "{", "[1,]", "nul", "{\"a\":1}x"}) {
        try {
            parseJsonText(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const JsonTextError &error) {
            EXPECT_FALSE(error.tooDeep()) << text;
        }
    }
    EXPECT_EQ(parseJsonText(R"({"b":1,"a":[2.0,3]})").dump(), R"({"b":1,"a":[2.0,3]})");
}

TEST(JsonText, RecordReadersRefuseDeepText)
{
    const std::string deep = R"({"version":1,"profiles":[{"x":)" + nestedArrays(100000) + "}]}";
    EXPECT_THROW(ProfileBundle::fromJsonString(deep, TimePoint{}), RecordError);
}

} // namespace
} // namespace bruneld
