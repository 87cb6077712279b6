#pragma once

#include <cstdint>

namespace bruneld {

// Names one WebSocket connection of the signaling server for as long as the server runs; ids
// are never reused. 0 names none.
using SignalingClientId = std::uint64_t;

} // namespace bruneld
