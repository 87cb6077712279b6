#pragma once

#include "infrastructure/signaling/signaling_server.h"

#include <vector>

class QWebSocket;

namespace bruneld {

// The tests' way to the server's open WebSockets.
struct SignalingServerParts
{
    static const std::vector<QWebSocket *> &clients(const SignalingServer &server) { return server.clients(); }
};

} // namespace bruneld
