/*
 * Drives the signaling client against real sockets on loopback: a port nobody listens on, a TCP
 * listener that stays silent, and a running SignalingServer. Each asynchronous call is run to its
 * end by runTask with the event loop turning, so client and server can share the test's thread.
 * Failed connects must surface as TransportError and leave the client unconnected, after which
 * send and disconnect must still be callable.
 */
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/signaling_server.h"
#include "infrastructure/signaling/signaling_server_parts.h"
#include "infrastructure/signaling/transport_error.h"

#include "support/log_capture.h"
#include "support/many_keys_json.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <chrono>
#include <string>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

std::string localUrl(std::uint16_t port)
{
    return "http://127.0.0.1:" + std::to_string(port);
}

// Port 0 lets the system pick a free port. The probe stops listening when it is destroyed on
// return, so a connect to that number finds no listener.
std::uint16_t closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(SignalingClientTest, RewritesHttpToWebSocketSchemes)
{
    struct Row
    {
        const char *input;
        const char *expected;
    };
    const Row rows[] = {
        {"http://192.168.1.2:9876", "ws://192.168.1.2:9876"},
        {"https://host:9876/x", "wss://host:9876/x"},
        {"ws://host:1", "ws://host:1"},
        {"wss://host:1", "wss://host:1"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SignalingClient::webSocketUrl(row.input), row.expected) << row.input;
}

TEST(SignalingClientTest, ConnectToClosedPortFailsAndLeavesClientUnconnected)
{
    test::LogCapture log;
    SignalingClient client;
    const std::uint16_t port = closedPort();
    // The 9 s wait is longer than the client's own 8 s timeout, so the error can come from the
    // client first.
    EXPECT_THROW(test::runTask(client.connect(localUrl(port)), 9s), TransportError);
    EXPECT_TRUE(log.contains("[Client] Connecting to ws://127.0.0.1:" + std::to_string(port) + " (timeout: 8s)"));
    EXPECT_FALSE(log.contains("[Client] WebSocket connected"));
    EXPECT_FALSE(client.isConnected());
    client.send(SignalingMessage{SignalingType::pairRequest}); // no connection: nothing happens
    test::runTask(client.disconnect());
}

TEST(SignalingClientTest, ConnectGivesUpOnAServerThatNeverAnswersTheHandshake)
{
    QTcpServer silent; // accepts TCP, never speaks WebSocket
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // A 300 ms limit replaces the default, far below the 5 s wait, so the client's own timeout
    // ends the attempt.
    SignalingClient client(300ms);
    EXPECT_THROW(test::runTask(client.connect(localUrl(silent.serverPort())), 5s), TransportError);
    EXPECT_FALSE(client.isConnected());
}

TEST(SignalingClientTest, ExchangesMessagesWithTheServerUntilDisconnected)
{
    SignalingServer server(SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1"});
    server.start();
    // QPointer turns null when the socket is deleted, and starts out null, which the wait below
    // uses to tell whether a message has arrived.
    QPointer<QWebSocket> peer;
    QObject::connect(&server, &SignalingServer::messageReceived, &server,
                     [&](const SignalingMessage &, SignalingClientId client) {
                         peer = SignalingServerParts::socketOf(server, client);
                     });

    test::LogCapture log;
    SignalingClient client;
    test::runTask(client.connect(localUrl(server.port())));
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(log.contains("[Client] WebSocket connected"));

    // The server side of the connection is found through the sender of this first message; until
    // it arrives the test has no socket to talk back on.
    client.send(SignalingMessage{SignalingType::pairRequest, {{"deviceId", "d1"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.isNull(); }, 5000));

    // The spy is set up before anything is sent. Since "garbage" must not be delivered, the first
    // entry it records has to be the sdpOffer.
    QSignalSpy received(&client, &SignalingClient::messageReceived);
    peer->sendTextMessage(QStringLiteral("garbage"));
    peer->sendTextMessage(QStringLiteral(R"({"t":"sdpOffer","d":{"sdp":"v=0"}})"));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(0).at(0).value<SignalingMessage>().data.at("sdp"), "v=0");

    // A hostile host's offer of 1 MB of distinct keys in one object is dropped with a log line;
    // the connection stays and the next message comes through.
    received.clear();
    peer->sendTextMessage(
        QString::fromStdString(R"({"t":"sdpOffer","d":)" + test::distinctKeysObject(1000 * 1000) + "}"));
    peer->sendTextMessage(QStringLiteral(R"({"t":"disconnect"})"));
    // If the oversized offer had been delivered, it would be the first entry; finding disconnect
    // there shows it was dropped. Its 1000000 keys are far over the limit of 1024.
    ASSERT_TRUE(received.wait(30000));
    EXPECT_EQ(received.at(0).at(0).value<SignalingMessage>().type, SignalingType::disconnect);
    EXPECT_TRUE(log.contains(
        "[Client] Dropped a signaling message: envelope is not JSON: JSON object holds more than 1024 keys"));

    // The host closing the socket leaves the client unconnected; send becomes a no-op.
    peer->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.isConnected(); }, 5000));
    client.send(SignalingMessage{SignalingType::disconnect});
    test::runTask(client.disconnect());
}

TEST(SignalingClientTest, DestroyingTheClientFailsAPendingConnect)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto client = std::make_unique<SignalingClient>();
    auto pending = client->connect(localUrl(silent.serverPort()));
    // The task outlives the client that made it and must then end in an error, not wait on an
    // object that is gone.
    client.reset();
    EXPECT_THROW(test::runTask(std::move(pending), 5s), TransportError);
}

} // namespace
} // namespace bruneld
