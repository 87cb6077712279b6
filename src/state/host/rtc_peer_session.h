#pragma once

// The host's peer session over the real WebRTC session: it forwards every call and turns the
// session's callbacks into PeerSession's signals. Only the factories are public, so no layer
// above state sees WebRTC's face.
//
// Threads: GUI thread only, as RtcSession.

#include "state/host/peer_session.h"

#include <memory>

namespace bruneld {

// The real network: LAN candidates and public STUN servers.
std::unique_ptr<PeerSession> makeRtcPeerSession();
// 127.0.0.1 only and no STUN server (tests, benchmarks).
std::unique_ptr<PeerSession> makeLoopbackRtcPeerSession();

} // namespace bruneld
