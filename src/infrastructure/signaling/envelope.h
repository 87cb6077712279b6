#pragma once

// The one envelope both message families travel in: compact {"t": type name, "d": body}.

#include "domain/json.h"
#include "infrastructure/signaling/message_types.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace bruneld {

// Raised by decode for any text that is not a well-formed envelope of a known type.
class EnvelopeError : public std::runtime_error
{
public:
    explicit EnvelopeError(const std::string &message, bool overBound = false)
        : std::runtime_error(message)
        , m_overBound(overBound)
    {
    }
    // The text went beyond a bound of the JSON reader (depth, keys, values): receivers log
    // this one, unlike plain garbage.
    bool overBound() const { return m_overBound; }

private:
    bool m_overBound;
};

// A message on the signaling WebSocket. `data` is always a JSON object.
struct SignalingMessage
{
    SignalingType type = SignalingType::pairRequest;
    Json data = Json::object();

    // {"t":"<type>","d":{...}}, no white space, "t" first.
    std::string encode() const;
    // Strict: JSON object root, "t" a string naming a type exactly (case-sensitive), "d" an
    // object, null or absent. Other members are ignored. Throws EnvelopeError otherwise.
    static SignalingMessage decode(std::string_view text);
};

// A message on the data channel; same envelope, its own type names.
struct DataChannelMessage
{
    DataMessageType type = DataMessageType::heartbeat;
    Json data = Json::object();

    std::string encode() const;
    static DataChannelMessage decode(std::string_view text);
};

} // namespace bruneld
