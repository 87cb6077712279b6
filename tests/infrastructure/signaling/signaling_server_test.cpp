#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/signaling_server.h"

#include "infrastructure/signaling/signaling_server_parts.h"
#include "support/build_speed.h"
#include "support/log_capture.h"
#include "support/many_keys_json.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

struct HttpReply
{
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

// A WebSocket to the server, connected.
std::unique_ptr<QWebSocket> openConnected(std::uint16_t port)
{
    auto socket = std::make_unique<QWebSocket>();
    QSignalSpy connected(socket.get(), &QWebSocket::connected);
    socket->open(QUrl(QString::fromStdString(localUrl("ws", port))));
    EXPECT_TRUE(connected.wait(5000));
    return socket;
}

// The indexes of the sockets still connected.
std::vector<int> connectedIndexes(const std::vector<std::unique_ptr<QWebSocket>> &sockets)
{
    std::vector<int> result;
    for (std::size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i]->state() == QAbstractSocket::ConnectedState)
            result.push_back(int(i));
    return result;
}

class SignalingServerTest : public ::testing::Test
{
protected:
    SignalingServerTest() : server(SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1"})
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !SignalingServerParts::clients(server).empty(); }, 5000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).size() == 2; }, 5000));
    EXPECT_EQ(getStatus(server.port(), "/"), R"({"status":"ok","clients":2})");
    EXPECT_EQ(exchange(server.port(), "POST /x/y?z=1 HTTP/1.0\r\nContent-Length: 0\r\n\r\n").body,
              R"({"status":"ok","clients":2})");

    test::runTask(first.disconnect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).size() == 1; }, 5000));
    EXPECT_EQ(getStatus(server.port()), R"({"status":"ok","clients":1})");
    EXPECT_TRUE(log.containsPrefix("[Server] WebSocket client connected (127.0.0.1:"));
    EXPECT_TRUE(log.contains("[Server] WebSocket client disconnected, remaining: 1"));
}

TEST_F(SignalingServerTest, FallsBackToSystemPortWhenPreferredIsTaken)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const std::uint16_t taken = occupant.serverPort();

    SignalingServer fallback(SignalingServer::Options{.preferredPort = taken, .listenAddress = "127.0.0.1"});
    EXPECT_EQ(fallback.port(), 0);
    fallback.start();
    EXPECT_NE(fallback.port(), 0);
    EXPECT_NE(fallback.port(), taken);
    EXPECT_TRUE(log.containsPrefix("[Server] Port " + std::to_string(taken) + " unavailable ("));
    EXPECT_TRUE(log.lines().size() >= 2
                && log.lines()[log.lines().size() - 2].ends_with("), falling back to OS-assigned port"));
    EXPECT_EQ(log.lines().back(), "[Server] Bound to 127.0.0.1:" + std::to_string(fallback.port()));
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
    EXPECT_TRUE(SignalingServerParts::clients(server).empty());
}

// A pairRequest of nearly 1 MiB whose body holds distinct keys, from a socket nobody paired:
// one object of them all is refused at the key bound and logged, the same keys in objects within
// the bound are read, and the server goes on answering.
TEST_F(SignalingServerTest, APairRequestOfManyKeysIsRefusedOrReadWithinItsBound)
{
    auto socket = openRawSocket();
    QSignalSpy received(&server, &SignalingServer::messageReceived);
    const std::size_t size = 1000 * 1000;
    const std::string oneObject = R"({"t":"pairRequest","d":)" + test::distinctKeysObject(size) + "}";
    socket->sendTextMessage(QString::fromStdString(oneObject));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.containsPrefix("[Server] Dropped a signaling message"); }, 30000));
    EXPECT_TRUE(log.contains("[Server] Dropped a signaling message: envelope is not JSON: JSON object holds more "
                             "than 1024 keys"));
    EXPECT_EQ(getStatus(server.port()), R"({"status":"ok","clients":1})");

    const std::string withinBound = R"({"t":"pairRequest","d":{"x":)" + test::keysWithinBound(size) + "}}";
    socket->sendTextMessage(QString::fromStdString(withinBound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 30000));
    const auto message = received.at(0).at(0).value<SignalingMessage>();
    const Json &objects = message.data.at("x");
    ASSERT_GT(objects.size(), 50u);
    EXPECT_EQ(objects.at(0).size(), kMaxJsonObjectKeys);
    EXPECT_EQ(objects.at(1).at("k1024"), 1024);
    EXPECT_EQ(getStatus(server.port()), R"({"status":"ok","clients":1})");
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
}

TEST(SignalingServerHeadTest, DropsConnectionsThatNeverFinishTheRequestHead)
{
    SignalingServer server(SignalingServer::Options{
        .preferredPort = 0, .listenAddress = "127.0.0.1", .requestHeadTimeout = 200ms, .maxRequestHeadBytes = 1024});
    server.start();
    struct Row
    {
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

namespace bruneld {
namespace {

QByteArray upgradeRequest(const QByteArray &key)
{
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: "
           + key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

TEST(SignalingServerHandshakeTest, RefusesAnUpgradeWhoseKeyIsNotSixteenBytesOfBase64)
{
    SignalingServer server(SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1"});
    server.start();
    for (const QByteArray &key :
         {QByteArray("bad"), QByteArray("dGhlIHNhbXBsZSBub25jZQ"), QByteArray("dGhlIHNhbXBsZSBub25jZXh4eA=="),
          QByteArray("!!!!!!!!!!!!!!!!!!!!!!=="), QByteArray()}) {
        SCOPED_TRACE(key.toStdString());
        const HttpReply reply = exchange(server.port(), upgradeRequest(key));
        EXPECT_TRUE(reply.head.startsWith("HTTP/1.1 400")) << reply.head.toStdString();
    }
    EXPECT_TRUE(SignalingServerParts::clients(server).empty());

    QTcpSocket good;
    good.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(good.waitForConnected(5000));
    good.write(upgradeRequest("dGhlIHNhbXBsZSBub25jZQ=="));
    QByteArray head;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            head += good.readAll();
            return head.contains("\r\n\r\n");
        },
        5000));
    EXPECT_TRUE(head.startsWith("HTTP/1.1 101")) << head.toStdString();
}

TEST_F(SignalingServerTest, AMessageOrAFrameOverOneMebibyteClosesItsSocket)
{
    // A message in frames of 512 KiB (Qt's own fragmenting) that adds up to 2 MiB.
    auto socket = openRawSocket();
    QSignalSpy closed(socket.get(), &QWebSocket::disconnected);
    socket->sendTextMessage(QString(2 * 1024 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(closed.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).empty(); }, 5000));
    EXPECT_TRUE(log.contains("[Server] Closed a WebSocket client whose message exceeded 1048576 bytes"));

    // A frame that announces 99 MiB is refused on its header, before any of it is buffered.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    raw.write(upgradeRequest("dGhlIHNhbXBsZSBub25jZQ=="));
    QByteArray head;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            head += raw.readAll();
            return head.contains("\r\n\r\n");
        },
        5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).size() == 1; }, 5000));
    const quint64 length = 99ull * 1024 * 1024;
    QByteArray frame("\x81\xFF", 2);
    for (int shift = 56; shift >= 0; shift -= 8)
        frame.append(char((length >> shift) & 0xFF));
    frame.append("\x01\x02\x03\x04", 4);
    frame.append(QByteArray(1000, 'a'));
    raw.write(frame);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            raw.readAll();
            return raw.state() == QAbstractSocket::UnconnectedState;
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).empty(); }, 5000));
}

// The head and a frame of 2^63 - 1 bytes in one write: Qt closes the socket while it upgrades
// it, so the server adopts one that never reports its end. The deadline that closes it must
// still take it out of the clients (and tell the listeners), not leave a freed socket there.
TEST(SignalingServerHandshakeTest, ASocketClosedDuringItsUpgradeLeavesNoClientBehind)
{
    SignalingServer server(
        SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1", .pairRequestTimeout = 200ms});
    server.start();
    QSignalSpy ended(&server, &SignalingServer::clientDisconnected);
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    raw.write(upgradeRequest("dGhlIHNhbXBsZSBub25jZQ==") + QByteArray("\x81\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)
              + QByteArray(4, '\0'));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            raw.readAll();
            return raw.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return SignalingServerParts::clients(server).empty() && server.connectionCount() == 0; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, 5000));
    // The next phone finds the server as if nothing had happened.
    QWebSocket phone;
    QSignalSpy connected(&phone, &QWebSocket::connected);
    phone.open(QUrl(QString::fromStdString(localUrl("ws", server.port()))));
    ASSERT_TRUE(connected.wait(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).size() == 1; }, 5000));
}

TEST(SignalingServerLimitsTest, OneSocketTooManyClosesTheOldestUnpairedOne)
{
    test::LogCapture log;
    SignalingServer server(SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1", .maxClients = 4});
    server.start();
    std::optional<SignalingClientId> pairedOrigin;
    QObject::connect(&server, &SignalingServer::messageReceived, &server,
                     [&](const SignalingMessage &message, SignalingClientId origin) {
                         if (message.data.value("paired", false))
                             pairedOrigin = origin;
                     });
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    const auto openOne = [&] { sockets.push_back(openConnected(server.port())); };
    const auto connectedOnes = [&] { return connectedIndexes(sockets); };
    // 1 is the served phone: the host has sent it pairAccepted.
    for (int i = 0; i < 4; ++i)
        openOne();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).size() == 4; }, 5000));
    sockets[1]->sendTextMessage(QStringLiteral(R"({"t":"pairRequest","d":{"paired":true}})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pairedOrigin.has_value(); }, 5000));
    server.send(*pairedOrigin, SignalingMessage{SignalingType::pairAccepted});

    openOne(); // closes 0
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedOnes() == std::vector<int>{1, 2, 3, 4}; }, 5000));
    openOne(); // closes 2, passing over the paired 1
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedOnes() == std::vector<int>{1, 3, 4, 5}; }, 5000));
    openOne(); // closes 3
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedOnes() == std::vector<int>{1, 4, 5, 6}; }, 5000));
    EXPECT_EQ(SignalingServerParts::clients(server).size(), 4u);
    EXPECT_TRUE(log.contains("[Server] More than 4 WebSocket clients: closing the oldest unpaired one"));
    EXPECT_EQ(getStatus(server.port()), R"({"status":"ok","clients":4})");
}

TEST(SignalingServerLimitsTest, AVouchedForSocketOutranksIdleOnesAndGoesOnlyWhenNoneIsLeft)
{
    SignalingServer server(SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1", .maxClients = 3});
    server.start();
    std::map<std::string, SignalingClientId> asking;
    QObject::connect(&server, &SignalingServer::messageReceived, &server,
                     [&](const SignalingMessage &message, SignalingClientId origin) {
                         asking[message.data.value("name", std::string())] = origin;
                     });
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    const auto openOne = [&](const char *name) {
        sockets.push_back(openConnected(server.port()));
        if (!name)
            return;
        sockets.back()->sendTextMessage(QString::fromStdString(
            SignalingMessage{.type = SignalingType::pairRequest, .data = Json{{"name", name}}}.encode()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return asking.contains(name); }, 5000));
    };
    const auto connectedOnes = [&] { return connectedIndexes(sockets); };
    // 0 is vouched for and 1 only asked (a request the host did not find credible counts for
    // nothing); 2 is idle.
    openOne("vouched");
    server.vouchFor(asking["vouched"]);
    openOne("stranger");
    openOne(nullptr);
    openOne(nullptr); // closes 1, the oldest not vouched for
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedOnes() == std::vector<int>{0, 2, 3}; }, 5000));
    openOne("second");
    server.vouchFor(asking["second"]); // 4 closed 2 on its way in
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedOnes() == std::vector<int>{0, 3, 4}; }, 5000));
    openOne("paired");
    server.send(asking["paired"], SignalingMessage{SignalingType::pairAccepted}); // 5 closed 3
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedOnes() == std::vector<int>{0, 4, 5}; }, 5000));
    openOne(nullptr); // only vouched-for and paired ones left but the newcomer: the oldest vouched goes
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectedOnes() == std::vector<int>{4, 5, 6}; }, 5000));
}

TEST(SignalingServerLimitsTest, IdleConnectionsCountWithTheWebSocketsAndTheOldestIdleOneMakesRoom)
{
    test::LogCapture log;
    // Long enough that no idle connection ends by itself while the test runs.
    SignalingServer server(SignalingServer::Options{.preferredPort = 0,
                                                    .listenAddress = "127.0.0.1",
                                                    .requestHeadTimeout = 120s,
                                                    .maxClients = 2,
                                                    .maxConnections = 5});
    server.start();
    std::vector<std::unique_ptr<QWebSocket>> webSockets;
    for (int i = 0; i < 2; ++i) {
        webSockets.push_back(std::make_unique<QWebSocket>());
        QSignalSpy connected(webSockets.back().get(), &QWebSocket::connected);
        webSockets.back()->open(QUrl(QString::fromStdString(localUrl("ws", server.port()))));
        ASSERT_TRUE(connected.wait(5000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return SignalingServerParts::clients(server).size() == 2; }, 5000));

    // Connections that never send a request head.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    const auto openIdleOnes = [&] {
        std::vector<int> result;
        for (std::size_t i = 0; i < idle.size(); ++i)
            if (idle[i]->state() == QAbstractSocket::ConnectedState)
                result.push_back(int(i));
        return result;
    };
    // Opens one and waits until the server has taken it in (and closed what it closes).
    const auto openIdle = [&](std::size_t expectedCount) {
        const std::size_t accepted = server.connectionCount();
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(idle.back()->waitForConnected(5000));
        if (accepted < 5) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == expectedCount; }, 5000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return openIdleOnes().size() == 3; }, 5000));
        }
    };
    for (std::size_t i = 0; i < 3; ++i)
        openIdle(3 + i); // up to the bound: all stay
    QCoreApplication::processEvents();
    EXPECT_EQ(openIdleOnes(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(log.containsPrefix("[Server] More than 5 connections"));

    openIdle(5); // one past it: the oldest idle one goes, the WebSockets stay
    ASSERT_TRUE(QTest::qWaitFor([&] { return openIdleOnes() == std::vector<int>{1, 2, 3}; }, 5000));
    EXPECT_TRUE(log.contains("[Server] More than 5 connections: closing the oldest that has sent no request"));

    // A flood of them never holds more, and a status request still finds its place.
    for (int i = 0; i < 60; ++i)
        openIdle(5);
    EXPECT_EQ(server.connectionCount(), 5u);
    EXPECT_EQ(openIdleOnes(), (std::vector<int>{61, 62, 63}));
    EXPECT_EQ(getStatus(server.port()), R"({"status":"ok","clients":2})");
    for (const auto &socket : webSockets)
        EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [](const std::string &line) { return line.starts_with("[Server] More than 5 connections"); }),
        1);
}

TEST(SignalingServerLimitsTest, ASocketThatSendsNoPairRequestInTimeIsClosed)
{
    test::LogCapture log;
    SignalingServer server(
        SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1", .pairRequestTimeout = 1000ms});
    server.start();
    QWebSocket silent;
    QWebSocket asking;
    // Opened last, so its time runs out after the asking one's.
    QWebSocket lateSilent;
    for (QWebSocket *socket : {&silent, &asking, &lateSilent}) {
        QSignalSpy connected(socket, &QWebSocket::connected);
        socket->open(QUrl(QString::fromStdString(localUrl("ws", server.port()))));
        ASSERT_TRUE(connected.wait(5000));
    }
    asking.sendTextMessage(QStringLiteral(R"({"t":"pairRequest","d":{}})"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return silent.state() == QAbstractSocket::UnconnectedState
                   && lateSilent.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    EXPECT_EQ(asking.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(SignalingServerParts::clients(server).size(), 1u);
    EXPECT_TRUE(log.contains("[Server] Closing a WebSocket client that sent no pair request within 1 s"));
}

sockaddr_in ipv4Address(const char *address, std::uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    inet_pton(AF_INET, address, &result.sin_addr);
    return result;
}

TEST(SignalingServerLimitsTest, ABurstOfWaitingConnectionsIsTakenOverSeveralTurnsOfTheLoop)
{
    // A flood that refills the system's queue as fast as the server empties it must not keep
    // the event loop in one pass: the sockets already served need their turns in between.
    SignalingServer server(SignalingServer::Options{.preferredPort = 0,
                                                    .listenAddress = "127.0.0.1",
                                                    .requestHeadTimeout = 120s,
                                                    .maxConnections = 400,
                                                    .maxConnectionsPerAddress = 400});
    server.start();
    // With what the server holds, within the 1,024 descriptors a process may have by default.
    constexpr std::size_t kBurst = 400;
    const sockaddr_in target = ipv4Address("127.0.0.1", server.port());
    std::vector<int> waiting;
    for (std::size_t i = 0; i < kBurst; ++i) {
        // The system completes each handshake itself: all of them wait in its queue.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        waiting.push_back(fd);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target), 0);
    }
    std::size_t largestTurn = 0;
    for (int turn = 0; turn < 1000 && server.connectionCount() < kBurst; ++turn) {
        const std::size_t before = server.connectionCount();
        QCoreApplication::processEvents();
        largestTurn = std::max(largestTurn, server.connectionCount() - before);
    }
    EXPECT_EQ(server.connectionCount(), kBurst);
    EXPECT_LE(largestTurn, kBurst / 2);
    for (const int fd : waiting)
        ::close(fd);
}

// Connections from another loopback address (all of 127/8 is loopback), opened and reset at
// `perSecond`, holding `held` of them open at a time; on its own thread, so the server's event
// loop is the one under load. Ends when stopped, after `maxConnections` or after `maxTime`.
class ChurnFlood
{
public:
    ChurnFlood(std::uint16_t port, const char *from, std::size_t held, int perSecond, int maxConnections,
               std::chrono::milliseconds maxTime)
        : m_thread([=, this] { run(port, from, held, perSecond, maxConnections, maxTime); })
    {
    }
    ~ChurnFlood() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int connections() const { return m_connections; }
    bool running() const { return !m_done; }

private:
    void run(std::uint16_t port, const char *from, std::size_t held, int perSecond, int maxConnections,
             std::chrono::milliseconds maxTime)
    {
        const sockaddr_in source = ipv4Address(from, 0);
        const sockaddr_in target = ipv4Address("127.0.0.1", port);
        std::deque<int> open;
        const auto closeOldest = [&] {
            // A reset, not a close: no TIME_WAIT left behind for every one.
            const linger reset{1, 0};
            setsockopt(open.front(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(open.front());
            open.pop_front();
        };
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + maxTime;
        while (!m_stop && m_connections < maxConnections && std::chrono::steady_clock::now() < end) {
            if (m_connections % 50 == 0)
                std::this_thread::sleep_until(start
                                              + std::chrono::microseconds(1'000'000LL * m_connections / perSecond));
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0) {
                if (!open.empty())
                    closeOldest();
                continue;
            }
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&source), sizeof source) != 0) {
                ::close(fd);
                continue;
            }
            ::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target);
            open.push_back(fd);
            ++m_connections;
            if (open.size() > held)
                closeOldest();
        }
        while (!open.empty())
            closeOldest();
        m_done = true;
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

TEST(SignalingServerLimitsTest, OneAddressOnlyEverClosesItsOwnConnections)
{
    test::LogCapture log;
    SignalingServer server(SignalingServer::Options{.preferredPort = 0,
                                                    .listenAddress = "127.0.0.1",
                                                    .requestHeadTimeout = 120s,
                                                    .maxConnections = 6,
                                                    .maxConnectionsPerAddress = 3});
    server.start();
    const auto openIdleFrom = [&](const char *address) {
        auto socket = std::make_unique<QTcpSocket>();
        EXPECT_TRUE(socket->bind(QHostAddress(QString::fromLatin1(address))));
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    };
    const auto openOnes = [](const std::vector<std::unique_ptr<QTcpSocket>> &sockets) {
        std::vector<int> result;
        for (std::size_t i = 0; i < sockets.size(); ++i)
            if (sockets[i]->state() == QAbstractSocket::ConnectedState)
                result.push_back(int(i));
        return result;
    };
    std::vector<std::unique_ptr<QTcpSocket>> mine;
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 2; ++i)
        mine.push_back(openIdleFrom("127.0.0.1"));
    for (int i = 0; i < 3; ++i)
        flood.push_back(openIdleFrom("127.0.0.2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 5; }, 5000));
    // One more from the flooding address closes its own oldest, not one of mine (older still).
    for (int i = 0; i < 10; ++i) {
        flood.push_back(openIdleFrom("127.0.0.2"));
        const int newest = int(flood.size()) - 1;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return openOnes(flood) == std::vector<int>{newest - 2, newest - 1, newest};
            },
            5000));
    }
    EXPECT_EQ(openOnes(mine), (std::vector<int>{0, 1}));
    EXPECT_TRUE(log.containsPrefix("[Server] More than 3 connections from 127.0.0.2: closing its oldest"));

    // At the total bound the address holding the most makes room, though mine are older.
    mine.push_back(openIdleFrom("127.0.0.3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 6; }, 5000));
    mine.push_back(openIdleFrom("127.0.0.4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openOnes(flood).size() == 2; }, 5000));
    // Whatever the server closed, it closed in that one turn: a pass more reads each such close.
    QCoreApplication::processEvents();
    EXPECT_EQ(openOnes(mine), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(server.connectionCount(), 6u);
}

TEST(SignalingServerLimitsTest, AChurnFloodFromOneAddressLeavesStatusAndThePhonesAnswered)
{
    // Under the flood the kernel drops a SYN now and then when the accept queue is full (on a
    // machine busy with other work, a third of them), and a dropped SYN is sent again after 1, 3,
    // 7 and 15 s: an answer may take that long.
    constexpr int kFloodAnswerMs = 16000;
    test::LogCapture log;
    SignalingServer server(SignalingServer::Options{.preferredPort = 0, .listenAddress = "127.0.0.1"});
    server.start();
    std::vector<SignalingClientId> asked;
    QObject::connect(&server, &SignalingServer::messageReceived, &server,
                     [&](const SignalingMessage &message, SignalingClientId client) {
                         if (message.type == SignalingType::pairRequest)
                             asked.push_back(client);
                     });
    const auto openPhone = [&](QWebSocket &socket) {
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(QString::fromStdString(localUrl("ws", server.port()))));
        if (!connected.wait(kFloodAnswerMs))
            return false;
        const std::size_t before = asked.size();
        socket.sendTextMessage(QStringLiteral(R"({"t":"pairRequest","d":{}})"));
        return QTest::qWaitFor([&] { return asked.size() > before; }, kFloodAnswerMs);
    };
    // The phone being served, paired before the flood starts.
    QWebSocket served;
    ASSERT_TRUE(openPhone(served));
    server.send(asked.back(), SignalingMessage{SignalingType::pairAccepted});

    // Twice the total bound held open, churned at 18,000 a second until the rounds below end, at
    // most 60 s (a round can take seconds, and the flood must outlast them; a slower build's
    // server gets a flood as much slower, that lasts as long).
    ChurnFlood flood(server.port(), "127.0.0.2", 320, 18'000 / test::buildSlowdown, 1'080'000, test::forThisBuild(60s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood.connections() > 1000; }, 5000));
    // Without blocking the event loop: the server under test runs on it.
    const auto statusAnswers = [&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        socket.write("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray received;
        return QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return received.contains(R"({"status":"ok")");
            },
            kFloodAnswerMs);
    };
    int statusAnswered = 0;
    int phonesAnswered = 0;
    int rounds = 0;
    while (flood.running() && rounds < 5) {
        ++rounds;
        if (statusAnswers())
            ++statusAnswered;
        // A reconnect of the trusted phone reaches the host.
        QWebSocket reconnect;
        if (openPhone(reconnect))
            ++phonesAnswered;
    }
    const int floodConnections = flood.connections();
    flood.stop();
    EXPECT_EQ(rounds, 5) << "the flood ended first";
    EXPECT_EQ(statusAnswered, rounds);
    EXPECT_EQ(phonesAnswered, rounds);
    EXPECT_EQ(served.state(), QAbstractSocket::ConnectedState);
    EXPECT_GT(floodConnections, 1000) << "no flood to speak of";
    std::cout << "flood: " << floodConnections << " connections, " << rounds << " rounds\n";
}

} // namespace
} // namespace bruneld
