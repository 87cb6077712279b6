#pragma once

#include "infrastructure/signaling/signaling_server.h"

#include <vector>

class QWebSocket;

namespace bruneld {

// The tests' way to the server's open WebSockets and their raw sockets.
struct SignalingServerParts
{
    static const std::vector<QWebSocket *> &clients(const SignalingServer &server) { return server.clients(); }
    // For tests that write raw frames.
    static QPointer<QWebSocket> socketOf(const SignalingServer &server, SignalingClientId client)
    {
        return server.socketOf(client);
    }
};

} // namespace bruneld
