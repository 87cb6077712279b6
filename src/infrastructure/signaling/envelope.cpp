/*
 * Turns messages of both families into JSON text and back. Encoding passes the type's wire name
 * and the body to one shared helper. Decoding first checks the envelope's shape, then looks the
 * name up in the family's own enum, so "heartbeat" is accepted as a DataChannelMessage but refused
 * as a SignalingMessage. Refusals on the way in are raised as EnvelopeError.
 */
#include "infrastructure/signaling/envelope.h"

#include "domain/json_text.h"

#include <optional>

namespace bruneld {

namespace {

std::string encodeEnvelope(std::string_view typeName, const Json &data)
{
    Json envelope = Json::object();
    envelope["t"] = typeName;
    // A body that is not an object, such as null or an array, goes out as {}, because
    // decodeEnvelope refuses arrays and plain values.
    envelope["d"] = data.is_object() ? data : Json::object();
    // Replacing invalid UTF-8 keeps a sender's bad string from throwing out of a send.
    return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

struct RawEnvelope
{
    std::string typeName;
    Json data;
};

RawEnvelope decodeEnvelope(std::string_view text)
{
    Json root;
    try {
        root = parseJsonText(text);
    } catch (const JsonTextError &error) {
        // The flag is carried over because receivers see only EnvelopeError and use it to decide
        // what to log.
        throw EnvelopeError(std::string("envelope is not JSON: ") + error.what(), error.overBound());
    }
    if (!root.is_object())
        throw EnvelopeError("envelope is not a JSON object");
    const auto type = root.find("t");
    if (type == root.end() || !type->is_string())
        throw EnvelopeError("envelope has no string \"t\"");
    // Starting from an empty object lets {"t":"heartbeat"} and a null "d" both decode to {}, so
    // callers can rely on an object.
    RawEnvelope result{type->get<std::string>(), Json::object()};
    const auto data = root.find("d");
    if (data != root.end() && !data->is_null()) {
        if (!data->is_object())
            throw EnvelopeError("envelope \"d\" is not an object");
        result.data = std::move(*data);
    }
    return result;
}

template <typename Type>
Type parseType(const std::string &typeName)
{
    const std::optional<Type> type = parseEnum<Type>(typeName);
    if (!type)
        throw EnvelopeError("unknown message type \"" + typeName + "\"");
    return *type;
}

} // namespace

std::string SignalingMessage::encode() const
{
    return encodeEnvelope(name(type), data);
}

SignalingMessage SignalingMessage::decode(std::string_view text)
{
    RawEnvelope raw = decodeEnvelope(text);
    return {parseType<SignalingType>(raw.typeName), std::move(raw.data)};
}

std::string DataChannelMessage::encode() const
{
    return encodeEnvelope(name(type), data);
}

DataChannelMessage DataChannelMessage::decode(std::string_view text)
{
    RawEnvelope raw = decodeEnvelope(text);
    return {parseType<DataMessageType>(raw.typeName), std::move(raw.data)};
}

} // namespace bruneld
