// Strangers holding connections from many addresses (all of 127/8 is loopback) while a trusted
// phone comes back again and again: the server's bounds must make room without ever pushing
// out the phone, wherever its address sorts among theirs, and the status reply keeps coming.

#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/signaling_server.h"

#include "infrastructure/signaling/signaling_server_parts.h"
#include "support/build_speed.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// How a stranger occupies its connection. Crowd::open acts on it, and the test picks its measure
// of a full server by it, because the last two kinds do not become WebSockets.
enum class Hold {
    idleWebSocket,       // upgraded, then silent
    idleSecureWebSocket, // the same over TLS
    halfOpen,            // connected, nothing sent
    tlsHello,            // a ClientHello, then nothing: the server's costly half of a handshake
};

// A client's first TLS flight, as the strangers send it.
QByteArray captureClientHello()
{
    // A plain TCP listener that does not reply, so the client's first flight is all that arrives.
    QTcpServer catcher;
    catcher.listen(QHostAddress::LocalHost);
    QSslSocket client;
    client.setPeerVerifyMode(QSslSocket::VerifyNone);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), catcher.serverPort());
    QByteArray hello;
    QTcpSocket *received = nullptr;
    // A record header (5 bytes) gives the length of what follows.
    (void)QTest::qWaitFor(
        [&] {
            if (!received)
                received = catcher.nextPendingConnection();
            if (received)
                hello += received->readAll();
            // Bytes 3 and 4 hold the length, high byte first: 0x02 0x00 is 512, so the wait ends
            // at 517 bytes. The casts to quint8 keep bytes above 127 from turning negative where
            // char is signed.
            return hello.size() >= 5 && hello.size() >= 5 + ((quint8(hello[3]) << 8) | quint8(hello[4]));
        },
        5000);
    return hello;
}

// The strangers' addresses: 127.0.0.0 first, which sorts before the phone's 127.0.0.1, then
// others that sort after it.
std::string strangerAddress(int index)
{
    if (index == 0)
        return "127.0.0.0";
    return "127.0." + std::to_string(1 + index / 250) + "." + std::to_string(1 + index % 250);
}

// One connection from each address, on a thread of its own, opened again as soon as the server
// closes it: the server's event loop is the one under load.
class Crowd
{
public:
    // Each connection is reset after `leaveAfter` when that is not 0.
    Crowd(std::uint16_t port, Hold hold, int addresses, int each, std::chrono::milliseconds leaveAfter)
        : m_port(port)
        , m_hold(hold)
        , m_hello(hold == Hold::tlsHello ? captureClientHello() : QByteArray())
        , m_leaveAfter(leaveAfter)
    {
        // The context moves while its thread is not yet running. Calls queued to it, and timers
        // and signals that use it as context, then run on that thread.
        m_context.moveToThread(&m_thread);
        m_thread.start();
        // The modulo deals connections out in turn: 40 addresses with 8 each make 320 calls, and
        // address 0 gets calls 0, 40, 80 and so on.
        for (int i = 0; i < addresses * each; ++i)
            QMetaObject::invokeMethod(
                &m_context, [this, address = strangerAddress(i % addresses)] { open(address); }, Qt::QueuedConnection);
    }
    ~Crowd()
    {
        // Set before the cleanup is queued, so an open() that starts later returns at once and no
        // stranger is replaced.
        m_stopping = true;
        // The sockets live on m_thread and have to be handled there. The blocking call makes the
        // destructor wait for that, so it must not run on m_thread itself.
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                for (QObject *child : m_context.children()) {
                    QObject::disconnect(child, nullptr, nullptr, nullptr);
                    delete child;
                }
            },
            Qt::BlockingQueuedConnection);
        // The thread has to be finished before its QThread member is destroyed.
        m_thread.quit();
        m_thread.wait();
    }
    // Counts every connection made, reopened ones included, so it can grow well past the number of
    // strangers.
    int opened() const { return m_opened; }

private:
    // Runs on m_thread and makes one connection from the given address. It is also the way back
    // in: a failed attempt and a closed connection both lead here again with the same address.
    void open(const std::string &address)
    {
        if (m_stopping)
            return;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Binding to this source before connecting is what makes the server see a separate
        // address. The port stays 0, so the system chooses one.
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &source.sin_addr);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(m_port);
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&source), sizeof source) != 0
            || ::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0) {
            if (fd >= 0)
                ::close(fd);
            // A short pause keeps a failing address from spinning. With m_context as the timer's
            // context, the retry stays on this thread.
            QTimer::singleShot(10ms, &m_context, [this, address] { open(address); });
            return;
        }
        QSslSocket *socket = new QSslSocket(&m_context);
        // From here the Qt socket owns the descriptor and closes it, so the manual close above is
        // for failed attempts alone.
        socket->setSocketDescriptor(fd);
        ++m_opened;
        // The signal comes from the socket itself, so deletion is deferred until control is back
        // in the event loop. The replacement is opened straight away to keep up the pressure.
        QObject::connect(socket, &QAbstractSocket::disconnected, &m_context, [this, socket, address] {
            socket->deleteLater();
            open(address);
        });
        static const QByteArray upgrade = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                          "Sec-WebSocket-Version: 13\r\n\r\n";
        switch (m_hold) {
        case Hold::idleWebSocket:
            socket->write(upgrade);
            break;
        case Hold::idleSecureWebSocket:
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            // The request may go out only once the channel is encrypted, hence the handler is
            // connected before the handshake starts. The lambda needs no capture for upgrade
            // because it is static.
            QObject::connect(socket, &QSslSocket::encrypted, socket, [socket] { socket->write(upgrade); });
            socket->startClientEncryption();
            break;
        case Hold::halfOpen:
            break;
        case Hold::tlsHello:
            // The captured bytes are sent as plain data. This socket runs no TLS of its own, so
            // the server's answer gets no continuation.
            socket->write(m_hello);
            break;
        }
        // Aborting a connected socket emits disconnected, which opens the next connection, so a
        // short time here means steady turnover. The timer is tied to the socket and does nothing
        // once that is gone.
        if (m_leaveAfter > 0ms)
            QTimer::singleShot(m_leaveAfter, socket, [socket] { socket->abort(); });
        // What the server sends is read and dropped, so nothing of it blocks.
        QObject::connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
    }

    std::uint16_t m_port;
    Hold m_hold;
    QByteArray m_hello;
    std::chrono::milliseconds m_leaveAfter;
    QThread m_thread;
    // Parent of the sockets and the anchor that places queued work on m_thread.
    QObject m_context;
    // Written by the destroying thread and read on m_thread, hence atomic; m_opened crosses
    // threads the other way.
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_opened{0};
};

struct FloodRow
{
    const char *name;
    Hold hold;
    // The number of distinct addresses; the number of connections is this times each.
    int strangers;
    bool phoneOverTls;
    int each = 1; // connections each stranger holds
    std::chrono::milliseconds leaveAfter{0};
};

class SignalingFloodTest : public ::testing::TestWithParam<FloodRow>
{};

// The server and the phone share the test's thread and event loop, while the strangers have their
// own. Each round is one fresh phone connection followed by one status request, and all ten of
// both must succeed.
TEST_P(SignalingFloodTest, TheTrustedPhoneComesBackEveryTimeAndStatusAnswers)
{
    const FloodRow &row = GetParam();
    test::LogCapture log;
    QTemporaryDir folder;
    SignalingServer server(
        SignalingServer::Options{.preferredPort = 0,
                                 .listenAddress = "127.0.0.1",
                                 .certificateFile = folder.filePath(QStringLiteral("host.pem")).toStdString()});
    server.start();
    ASSERT_FALSE(server.certificateFingerprint().empty());
    // The host's part: a pair request with the phone's secret is vouched for and accepted.
    QObject::connect(&server, &SignalingServer::messageReceived, &server,
                     [&](const SignalingMessage &message, SignalingClientId client) {
                         // A request without a deviceToken reads as an empty string, so it is
                         // passed over like one with the wrong secret.
                         if (message.type != SignalingType::pairRequest
                             || message.data.value("deviceToken", std::string()) != "the-secret")
                             return;
                         server.vouchFor(client);
                         server.send(client, SignalingMessage{SignalingType::pairAccepted});
                     });

    // Declared after the server, so the crowd is destroyed first and the strangers are gone before
    // the server is.
    Crowd crowd(server.port(), row.hold, row.strangers, row.each, row.leaveAfter);
    // The server full when the phone comes.
    const bool full = QTest::qWaitFor(
        [&] {
            // Connections that do not upgrade are counted raw, up to 160. The others are counted
            // as WebSockets, where 70 or 200 strangers both mean waiting for 64.
            return row.hold == Hold::halfOpen || row.hold == Hold::tlsHello
                       ? server.connectionCount() >= 160
                       : SignalingServerParts::clients(server).size() >= std::min<std::size_t>(64, row.strangers);
        },
        test::forThisBuild(20000));
    ASSERT_TRUE(full) << server.connectionCount() << " connections, " << SignalingServerParts::clients(server).size()
                      << " WebSockets";

    const std::string url =
        std::string(row.phoneOverTls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(server.port());
    // Over TLS the phone connects with the server's own fingerprint as its pin; over plain ws the
    // pin is empty.
    const std::string pin = row.phoneOverTls ? server.certificateFingerprint() : std::string();
    const auto bound = test::forThisBuild(2000ms);
    int cameBack = 0;
    int statusAnswered = 0;
    std::chrono::milliseconds slowest{0};
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        const auto started = std::chrono::steady_clock::now();
        // What remains of the round's time: with a bound of 2000 ms and 1500 ms gone it gives 500
        // ms. It goes negative once the time is used up, so callers check for more than 0 first.
        const auto left = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                bound - (std::chrono::steady_clock::now() - started));
        };
        SignalingClient phone;
        bool accepted = false;
        QObject::connect(&phone, &SignalingClient::messageReceived, &phone, [&](const SignalingMessage &message) {
            // Once true it stays true, even if another kind of message follows the acceptance.
            accepted = accepted || message.type == SignalingType::pairAccepted;
        });
        try {
            runTask(phone.connect(url, pin), bound);
            // The handler above looks at deviceToken alone, so the stale token must not stand in
            // the way.
            phone.send(SignalingMessage{.type = SignalingType::pairRequest,
                                        .data = Json{{"token", "an-old-code"},
                                                     {"deviceId", "mob-trusted"},
                                                     {"deviceName", "Trusted phone"},
                                                     {"deviceToken", "the-secret"}}});
            // The wait ends on acceptance or on a lost connection, so a phone that was pushed out
            // fails at once. The round counts only if acceptance came and time is still left.
            if (left() > 0ms && QTest::qWaitFor([&] { return accepted || !phone.isConnected(); }, int(left().count()))
                && accepted && left() > 0ms) {
                ++cameBack;
                slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started));
            }
        } catch (const std::exception &error) {
            ADD_FAILURE() << "round " << round << ": " << error.what();
        }
        if (phone.isConnected())
            runTask(phone.disconnect());

        // Without blocking the event loop: the server under test runs on it.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, server.port());
        probe.write("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray received;
        if (QTest::qWaitFor(
                [&] {
                    // The reply may arrive in pieces, so it is gathered until the start of the
                    // JSON body shows up.
                    received += probe.readAll();
                    return received.contains(R"({"status":"ok")");
                },
                int(bound.count())))
            ++statusAnswered;
    }
    const int strangersOpened = crowd.opened();
    EXPECT_EQ(cameBack, kRounds);
    EXPECT_EQ(statusAnswered, kRounds);
    EXPECT_GE(strangersOpened, row.strangers);
    std::cout << row.name << ": slowest return " << slowest.count() << " ms, " << strangersOpened
              << " connections of strangers\n";
}

// The generator at the end turns each row's name into part of the test's name, so names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Strangers, SignalingFloodTest,
    ::testing::Values(FloodRow{"seventy_idle_websockets", Hold::idleWebSocket, 70, false},
                      FloodRow{"seventy_idle_websockets_phone_over_tls", Hold::idleWebSocket, 70, true},
                      FloodRow{"two_hundred_idle_websockets", Hold::idleWebSocket, 200, false},
                      FloodRow{"seventy_idle_tls_websockets", Hold::idleSecureWebSocket, 70, true},
                      FloodRow{"two_hundred_idle_tls_websockets", Hold::idleSecureWebSocket, 200, true},
                      FloodRow{"half_open_on_every_address", Hold::halfOpen, 160, false},
                      FloodRow{"half_open_on_every_address_phone_over_tls", Hold::halfOpen, 160, true},
                      FloodRow{"tls_hellos_from_forty_addresses", Hold::tlsHello, 40, true, 8},
                      // Many leave while they wait for their turn at TLS.
                      FloodRow{"tls_hellos_that_leave_early", Hold::tlsHello, 40, true, 8, 30ms}),
    [](const ::testing::TestParamInfo<FloodRow> &param) { return std::string(param.param.name); });

} // namespace
} // namespace bruneld
