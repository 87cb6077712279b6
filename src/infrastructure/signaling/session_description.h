#pragma once

// What the two peers exchange over signaling to set up their WebRTC connection.

#include <optional>
#include <string>

namespace bruneld {

// An SDP text and its type, "offer" or "answer".
struct SessionDescription
{
    std::string sdp;
    std::string type;
};

// One ICE candidate; every part may be absent.
struct IceCandidate
{
    std::optional<std::string> candidate;
    std::optional<std::string> sdpMid;
    std::optional<int> sdpMLineIndex;
};

} // namespace bruneld
