/*
 * Pins the text form of the messages that go over signaling and over the data channel. One half
 * encodes messages and compares exact text or decodes it again. The other feeds hand-written text
 * to decode and expects either a type with a body or an EnvelopeError. Both message types share
 * the members "t" and "d", but each accepts just its own set of type names.
 */
#include "infrastructure/signaling/envelope.h"

#include <gtest/gtest.h>

#include <string>

namespace bruneld {
namespace {

TEST(EnvelopeTest, EncodesTypeThenBodyCompactly)
{
    // A message built without a body still writes "d" as an empty object.
    EXPECT_EQ(SignalingMessage{SignalingType::pairAccepted}.encode(), R"({"t":"pairAccepted","d":{}})");
    // "z" stands before "a" so that an encoder that sorts its keys would fail the comparison.
    DataChannelMessage message{DataMessageType::executeAction, {{"z", 1}, {"a", {{"b", "x y"}}}}};
    EXPECT_EQ(message.encode(), R"({"t":"executeAction","d":{"z":1,"a":{"b":"x y"}}})");
}

TEST(EnvelopeTest, EncodeSurvivesInvalidUtf8InBody)
{
    // The byte 0xff cannot occur in valid UTF-8. Encoding must still yield text that decode
    // accepts; what replaces the byte is left open.
    DataChannelMessage message{DataMessageType::actionResult, {{"message", std::string("bad \xff")}}};
    const DataChannelMessage back = DataChannelMessage::decode(message.encode());
    EXPECT_EQ(back.type, DataMessageType::actionResult);
    EXPECT_TRUE(back.data.at("message").is_string());
}

TEST(EnvelopeTest, DecodesWellFormedEnvelopes)
{
    struct Row
    {
        const char *name;
        std::string text;
        SignalingType type;
        Json data;
    };
    const Row rows[] = {
        {"no body", R"({"t":"pairAccepted"})", SignalingType::pairAccepted, Json::object()},
        {"null body", R"({"t":"pairAccepted","d":null})", SignalingType::pairAccepted, Json::object()},
        {"body kept", R"({"d":{"b":2,"a":[1]},"t":"sdpOffer"})", SignalingType::sdpOffer, Json{{"b", 2}, {"a", {1}}}},
        {"extra members ignored", R"({"t":"disconnect","d":{},"x":5})", SignalingType::disconnect, Json::object()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const SignalingMessage message = SignalingMessage::decode(row.text);
        EXPECT_EQ(message.type, row.type);
        EXPECT_EQ(message.data, row.data);
        // Comparing the dumps pins member order as text: {"b":2,"a":[1]} must not come back with
        // "a" first.
        EXPECT_EQ(message.data.dump(), row.data.dump()) << "key order kept";
    }
}

TEST(EnvelopeTest, RejectsMalformedEnvelopes)
{
    struct Row
    {
        const char *name;
        std::string text;
    };
    const Row rows[] = {
        {"not JSON", "pairAccepted"},
        {"empty text", ""},
        {"truncated", R"({"t":"pairAccepted")"},
        {"array root", R"([{"t":"pairAccepted"}])"},
        {"missing t", R"({"d":{}})"},
        {"t not a string", R"({"t":1,"d":{}})"},
        {"t in other case", R"({"t":"PairAccepted","d":{}})"},
        {"t unknown", R"({"t":"hello","d":{}})"},
        {"data-channel type on signaling", R"({"t":"profileSync","d":{}})"},
        {"d an array", R"({"t":"pairAccepted","d":[]})"},
        {"d a string", R"({"t":"pairAccepted","d":"x"})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(SignalingMessage::decode(row.text), EnvelopeError);
    }
}

TEST(EnvelopeTest, DataChannelTypesRoundTrip)
{
    // The cast relies on enumerators that count up from 0 in step with the names table, so index i
    // is the type whose name is names[i].
    for (std::size_t i = 0; i < EnumTraits<DataMessageType>::names.size(); ++i) {
        const auto type = static_cast<DataMessageType>(i);
        EXPECT_EQ(DataChannelMessage::decode(DataChannelMessage{type}.encode()).type, type);
    }
    EXPECT_THROW(DataChannelMessage::decode(R"({"t":"sdpOffer"})"), EnvelopeError);
    EXPECT_EQ(logForm(SignalingType::iceCandidate), "SignalingType.iceCandidate");
}

} // namespace
} // namespace bruneld

namespace bruneld {
namespace {

TEST(EnvelopeTest, RefusesDeepNestingAsTooDeep)
{
    const std::string deep(100000, '[');
    // The brackets are balanced, 100000 open and 100000 closed, so depth is what has to cause the
    // refusal, not broken syntax.
    const std::string signaling = R"({"t":"pairRequest","d":{"x":)" + deep + std::string(100000, ']') + "}}";
    const std::string data =
        R"({"t":"executeAction","d":{"actionId":"a","runtime":)" + deep + std::string(100000, ']') + "}}";
    // The catch is written out because the exception object is needed: overBound() tells input
    // over a limit from input that is merely malformed, which the last case checks.
    try {
        SignalingMessage::decode(signaling);
        ADD_FAILURE() << "accepted";
    } catch (const EnvelopeError &error) {
        EXPECT_TRUE(error.overBound());
    }
    try {
        DataChannelMessage::decode(data);
        ADD_FAILURE() << "accepted";
    } catch (const EnvelopeError &error) {
        EXPECT_TRUE(error.overBound());
    }
    try {
        SignalingMessage::decode("nope");
        ADD_FAILURE() << "accepted";
    } catch (const EnvelopeError &error) {
        EXPECT_FALSE(error.overBound());
    }
}

} // namespace
} // namespace bruneld
