/*
 * Checks a JSON reader that bounds nesting depth, keys per object and the number of values, and
 * otherwise reads as the library does. The helpers build texts of an exact shape and size for
 * parseJsonText. A refusal arrives as a JsonTextError, whose bound() and overBound() separate a
 * text that is too large from a malformed one. The last test sends a deep text through a record
 * reader, where the refusal appears as a RecordError.
 */
#include "domain/json_text.h"
#include "domain/profile_bundle.h"
#include "domain/record_error.h"

#include <gtest/gtest.h>

#include <string>

namespace bruneld {
namespace {

// A depth of 2 around "0" gives [[0]]. The depth must not be negative, since the cast to size_t
// would turn it into a huge length.
std::string nestedArrays(int depth, const std::string &inner = "")
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

TEST(JsonText, DepthLimit)
{
    // Objects and arrays share one count: 63 arrays inside an object reach depth 64 and pass, 64
    // arrays reach 65 and fail. The unclosed row is malformed too, but must be refused for its
    // depth, before the end of the text is reached.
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
            EXPECT_TRUE(error.overBound());
            // The message must name the limit. The literal 64 stands for kMaxJsonDepth here, so
            // changing the constant means changing this line and the row names.
            EXPECT_NE(std::string(error.what()).find("64"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(tryParseJsonText(row.text));
    }
}

// The library's message carries the whole token read so far: a text of a megabyte must not give
// an error of a megabyte (it is logged and shown).
TEST(JsonText, TheErrorOfAHugeBrokenTextIsShort)
{
    // The name's string is never closed, so the parser holds a token of a million characters when
    // the text ends.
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
    // The last text is a complete object followed by a stray letter: whatever follows the value
    // makes the whole text malformed.
    for (const char *text : {"", "{", "[1,]", "nul", "{\"a\":1}x"}) {
        try {
            parseJsonText(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const JsonTextError &error) {
            EXPECT_FALSE(error.overBound()) << text;
        }
    }
    EXPECT_EQ(parseJsonText(R"({"b":1,"a":[2.0,3]})").dump(), R"({"b":1,"a":[2.0,3]})");
}

// "{"k0":0,"k1":1,...}" with `count` keys, the n-th named after n % distinct.
std::string objectOfKeys(std::size_t count, std::size_t distinct)
{
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        // Each value is the index, so repeats can be told apart: count 4 with distinct 3 gives
        // k0:0, k1:1, k2:2, k0:3.
        text += "\"k" + std::to_string(i % distinct) + "\":" + std::to_string(i);
    }
    return text + "}";
}

// The array is a value itself, so count scalar elements make count + 1 values.
std::string arrayOf(std::size_t count, const std::string &element)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += element;
    }
    return text + "]";
}

TEST(JsonText, KeyAndValueBounds)
{
    using Bound = JsonTextError::Bound;
    // kMaxJsonValues - 1 zeros and the array around them are exactly kMaxJsonValues, the largest
    // count that is read. The key bound holds for each object by itself, so eight full objects in
    // one array pass.
    const struct
    {
        const char *name;
        std::string text;
        Bound refused; // none: read
    } rows[] = {
        {"keys at the bound", objectOfKeys(kMaxJsonObjectKeys, kMaxJsonObjectKeys), Bound::none},
        {"one key beyond", objectOfKeys(kMaxJsonObjectKeys + 1, kMaxJsonObjectKeys + 1), Bound::objectKeys},
        {"a repeated key counts again", objectOfKeys(kMaxJsonObjectKeys + 1, 3), Bound::objectKeys},
        {"90000 distinct keys", objectOfKeys(90000, 90000), Bound::objectKeys},
        {"many objects at the bound", arrayOf(8, objectOfKeys(kMaxJsonObjectKeys, kMaxJsonObjectKeys)), Bound::none},
        {"values at the bound", arrayOf(kMaxJsonValues - 1, "0"), Bound::none},
        {"one value beyond", arrayOf(kMaxJsonValues, "0"), Bound::values},
        {"empty containers count", arrayOf(kMaxJsonValues, "[]"), Bound::values},
        {"keys nested beyond", R"({"a":[)" + objectOfKeys(kMaxJsonObjectKeys + 1, 5000) + "]}", Bound::objectKeys},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.refused == Bound::none) {
            EXPECT_NO_THROW(parseJsonText(row.text));
            continue;
        }
        try {
            parseJsonText(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const JsonTextError &error) {
            EXPECT_EQ(error.bound(), row.refused) << error.what();
            EXPECT_TRUE(error.overBound());
            // Rows with Bound::none have left the loop body by now, so the bound is either values
            // or objectKeys.
            const std::string named =
                std::to_string(row.refused == Bound::values ? kMaxJsonValues : kMaxJsonObjectKeys);
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
}

// The reader keeps the library's meaning: same values, same key order, and a repeated key keeps
// its first place with its last value, below and above the size where the key index starts.
TEST(JsonText, ReadsAsTheLibraryDoes)
{
    const std::string texts[] = {
        R"({"b":1,"a":2,"b":3})",
        R"({"z":{"y":[1,{"x":null,"w":true}],"v":-0.5},"u":"\u00e9\n","t":18446744073709551615,"s":-9223372036854775808})",
        objectOfKeys(15, 15),
        objectOfKeys(16, 16),
        objectOfKeys(40, 17),
        objectOfKeys(kMaxJsonObjectKeys, 300),
        arrayOf(3, objectOfKeys(100, 40)),
        R"([[],{},"",0,0.0,1e300,false])",
        R"("plain")",
    };
    for (const std::string &text : texts) {
        // Cuts the trace to 60 characters, because some of these texts hold thousands of keys.
        SCOPED_TRACE(text.substr(0, 60));
        const Json read = parseJsonText(text);
        const Json expected = Json::parse(text);
        EXPECT_EQ(read, expected);
        // Numbers such as 0 and 0.0 compare equal as Json; the dumped text also tells their
        // spelling apart.
        EXPECT_EQ(read.dump(), expected.dump());
    }
    EXPECT_EQ(parseJsonText(objectOfKeys(40, 17)).size(), 17u);
    // k3 is written for i = 3, 20 and 37, which all leave 3 when divided by 17. The last one wins,
    // and the 40 entries shrink to 17 keys.
    EXPECT_EQ(parseJsonText(objectOfKeys(40, 17))["k3"], 37);
}

TEST(JsonText, RecordReadersRefuseDeepText)
{
    // The arrays sit inside a plausible bundle, so that the depth is what gets the text refused.
    const std::string deep = R"({"version":1,"profiles":[{"x":)" + nestedArrays(100000) + "}]}";
    EXPECT_THROW(ProfileBundle::fromJsonString(deep, TimePoint{}), RecordError);
}

} // namespace
} // namespace bruneld
