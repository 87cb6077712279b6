/*
 * Turns an IceCandidate into a JSON object and back, so that a field the candidate lacks travels
 * as null and comes back unset.
 */
#pragma once

// The iceCandidate signaling body and back, as the two roles write and read it.

#include "domain/json.h"
#include "infrastructure/webrtc/rtc_session.h"

#include <string>

namespace bruneld::test {

inline Json candidateBody(const IceCandidate &candidate)
{
    Json body = Json::object();
    body["candidate"] = candidate.candidate ? Json(*candidate.candidate) : Json();
    body["sdpMid"] = candidate.sdpMid ? Json(*candidate.sdpMid) : Json();
    body["sdpMLineIndex"] = candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json();
    return body;
}

inline IceCandidate candidateOf(const Json &body)
{
    IceCandidate candidate;
    // The type is checked before each get, so a key that is absent, null or of another type leaves
    // its field unset rather than failing the whole candidate.
    if (body.value("candidate", Json()).is_string())
        candidate.candidate = body["candidate"].get<std::string>();
    if (body.value("sdpMid", Json()).is_string())
        candidate.sdpMid = body["sdpMid"].get<std::string>();
    if (body.value("sdpMLineIndex", Json()).is_number_integer())
        candidate.sdpMLineIndex = body["sdpMLineIndex"].get<int>();
    return candidate;
}

} // namespace bruneld::test
