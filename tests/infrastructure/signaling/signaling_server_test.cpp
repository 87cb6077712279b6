#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/signaling_server.h"

#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <chrono>
#include <string>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

struct HttpReply {
    QByteArray head;
    QByteArray body;
};

// Sends raw bytes to the server and reads until it closes the connection.
HttpReply exchange(std::uint16_t port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write(request);
    QByteArray received;
    const bool closed = QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    EXPECT_TRUE(closed) << "server kept the connection open";
    received += socket.readAll();
    const qsizetype split = received.indexOf("\r\n\r\n");
    if (split < 0)
        return {received, {}};
    return {received.left(split), received.mid(split + 4)};
}

QByteArray getStatus(std::uint16_t port, const char *path = "/status")
{
    return exchange(port, QByteArray("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").body;
}

std::string localUrl(const char *scheme, std::uint16_t port)
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
}

class SignalingServerTest : public ::testing::Test {
protected:
    SignalingServerTest()
        : server(SignalingServer::Options{.preferredPort = 0})
    {
        server.start();
    }

    // A bare WebSocket, so tests can send frames no client of ours would send.
    std::unique_ptr<QWebSocket> openRawSocket()
    {
        auto socket = std::make_unique<QWebSocket>();
        QSignalSpy connected(socket.get(), &QWebSocket::connected);
        socket->open(QUrl(QString::fromStdString(localUrl("ws", server.port()))));
        EXPECT_TRUE(connected.wait(5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.clients().empty(); }, 5000));
        return socket;
    }

    test::LogCapture log;
    SignalingServer server;
};

TEST_F(SignalingServerTest, AnswersStatusOnAnyPathAndCountsOpenSockets)
{
    const HttpReply reply = exchange(server.port(), "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(reply.head.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(reply.head.contains("Content-Type: application/json; charset=utf-8"));
    EXPECT_EQ(reply.body, R"({"status":"ok","clients":0})");

    SignalingClient first;
    SignalingClient second;
    test::runTask(first.connect(localUrl("http", server.port())));
    test::runTask(second.connect(localUrl("ws", server.port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clients().size() == 2; }, 5000));
    EXPECT_EQ(getStatus(server.port(), "/"), R"({"status":"ok","clients":2})");
    EXPECT_EQ(exchange(server.port(), "POST /x/y?z=1 HTTP/1.0\r\nContent-Length: 0\r\n\r\n").body,
              R"({"status":"ok","clients":2})");

    test::runTask(first.disconnect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clients().size() == 1; }, 5000));
    EXPECT_EQ(getStatus(server.port()), R"({"status":"ok","clients":1})");
    EXPECT_TRUE(log.containsPrefix("[Server] WebSocket client connected (127.0.0.1:"));
    EXPECT_TRUE(log.contains("[Server] WebSocket client disconnected, remaining: 1"));
}

TEST_F(SignalingServerTest, FallsBackToSystemPortWhenPreferredIsTaken)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, 0));
    const std::uint16_t taken = occupant.serverPort();

    SignalingServer fallback(SignalingServer::Options{.preferredPort = taken});
    EXPECT_EQ(fallback.port(), 0);
    fallback.start();
    EXPECT_NE(fallback.port(), 0);
    EXPECT_NE(fallback.port(), taken);
    EXPECT_TRUE(log.containsPrefix("[Server] Port " + std::to_string(taken) + " unavailable ("));
    EXPECT_TRUE(log.lines().size() >= 2 && log.lines()[log.lines().size() - 2].ends_with(
                    "), falling back to OS-assigned port"));
    EXPECT_EQ(log.lines().back(), "[Server] Bound to 0.0.0.0:" + std::to_string(fallback.port()));
    EXPECT_EQ(getStatus(fallback.port()), R"({"status":"ok","clients":0})");
}

TEST_F(SignalingServerTest, PublishesWellFormedFramesAndDropsTheRest)
{
    auto socket = openRawSocket();
    QSignalSpy received(&server, &SignalingServer::messageReceived);
    for (const char *frame : {"not json", R"({"t":"profileSync","d":{}})", R"({"t":"pairRequest","d":[]})",
                              R"({"t":"pairRequest","d":{"token":"abc"}})"})
        socket->sendTextMessage(QString::fromUtf8(frame));
    socket->sendBinaryMessage(QByteArray(R"({"t":"disconnect"})"));
    socket->sendTextMessage(QStringLiteral(R"({"t":"disconnect"})"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    const auto first = received.at(0).at(0).value<SignalingMessage>();
    EXPECT_EQ(first.type, SignalingType::pairRequest);
    EXPECT_EQ(first.data.at("token"), "abc");
    EXPECT_EQ(received.at(1).at(0).value<SignalingMessage>().type, SignalingType::disconnect);
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);

    // Replies go back to the client the message came from.
    const auto origin = received.at(0).at(1).value<SignalingClientId>();
    ASSERT_TRUE(server.isConnected(origin));
    EXPECT_EQ(received.at(1).at(1).value<SignalingClientId>(), origin);
    QSignalSpy reply(socket.get(), &QWebSocket::textMessageReceived);
    QSignalSpy gone(&server, &SignalingServer::clientDisconnected);
    server.send(origin, SignalingMessage{SignalingType::pairAccepted});
    ASSERT_TRUE(reply.wait(5000));
    EXPECT_EQ(reply.at(0).at(0).toString(), R"({"t":"pairAccepted","d":{}})");

    socket->close();
    ASSERT_TRUE(gone.wait(5000));
    EXPECT_EQ(gone.at(0).at(0).value<SignalingClientId>(), origin);
    EXPECT_FALSE(server.isConnected(origin));
    server.send(origin, SignalingMessage{SignalingType::disconnect}); // gone: nothing happens
    EXPECT_TRUE(server.clients().empty());
}

TEST(SignalingServerHeadTest, DropsConnectionsThatNeverFinishTheRequestHead)
{
    SignalingServer server(SignalingServer::Options{
        .preferredPort = 0, .requestHeadTimeout = 200ms, .maxRequestHeadBytes = 1024});
    server.start();
    struct Row {
        const char *name;
        QByteArray request;
    };
    const Row rows[] = {
        {"half-sent head", "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
        {"oversized head", "GET /status HTTP/1.1\r\nX-Filler: " + QByteArray(4096, 'a')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const HttpReply reply = exchange(server.port(), row.request);
        EXPECT_TRUE(reply.head.isEmpty()) << reply.head.toStdString();
    }
}

} // namespace
} // namespace bruneld
