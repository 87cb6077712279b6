// The signaling port with a certificate: TLS and plain on one port, the phone's pin, and the
// bounds of the plain path kept for connections that start a handshake.

#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/signaling_server.h"
#include "infrastructure/signaling/tls_identity.h"
#include "infrastructure/signaling/transport_error.h"

#include "infrastructure/signaling/signaling_server_parts.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <string>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using test::runTask;

std::string urlOf(const char *scheme, std::uint16_t port)
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
}

// GET /status over a socket that may be encrypted (certificate not checked: only the reply is).
QByteArray statusOver(std::uint16_t port, bool tls)
{
    QSslSocket socket;
    // The server's certificate is self-made, so ordinary chain checking would end the handshake
    // before a request could be sent.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    // With TLS the wait below ends once the handshake is finished, not at the TCP connection. If
    // neither state comes within 5 s, the returned text holds the socket's error, so the caller's
    // comparison with the expected JSON fails and shows why.
    if (tls)
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    else
        socket.connectToHost(QHostAddress::LocalHost, port);
    // The server runs on this thread: waited for with the event loop running.
    if (!QTest::qWaitFor([&] { return tls ? socket.isEncrypted() : socket.state() == QAbstractSocket::ConnectedState; },
                         5000))
        return "no connection: " + socket.errorString().toUtf8();
    socket.write("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The reply's length is not parsed: the wait ends when the server closes the connection, and
    // the bytes are gathered on every check meanwhile.
    QByteArray received;
    (void)QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    received += socket.readAll();
    // The body starts four bytes after the blank line's start, past "\r\n\r\n". If no header end
    // came, everything received is returned, so a failed comparison prints it.
    const qsizetype split = received.indexOf("\r\n\r\n");
    return split < 0 ? received : received.mid(split + 4);
}

// Starts a server with its own fresh certificate file for each test. The 300 ms limit on the
// request head is far below the 5 s the tests wait, so a connection that never completes its
// request can be seen to end without a slow test.
class SignalingTlsTest : public ::testing::Test
{
protected:
    SignalingTlsTest()
        : server(SignalingServer::Options{.preferredPort = 0,
                                          .listenAddress = "127.0.0.1",
                                          .requestHeadTimeout = 300ms,
                                          .certificateFile = folder.filePath(QStringLiteral("host.pem")).toStdString()})
    {
        server.start();
    }

    // The order of these three matters. The log must be capturing before the server starts, and
    // the server's options are built from the folder's path. Destruction runs the other way, so
    // the server is gone before its certificate folder is removed.
    test::LogCapture log;
    QTemporaryDir folder;
    SignalingServer server;
};

TEST_F(SignalingTlsTest, OnePortServesPinnedTlsAndPlainAndTellsWhichIsWhich)
{
    // SHA-256 gives 32 bytes, written as two hex digits each: 64 characters.
    ASSERT_EQ(server.certificateFingerprint().size(), 64u);
    EXPECT_TRUE(log.contains("[Server] TLS certificate SHA-256 " + server.certificateFingerprint()));
    // A status request is not itself counted as a client, on either path: the count stays 0 here
    // and is 2 further down, when two signaling clients are connected.
    EXPECT_EQ(statusOver(server.port(), true), R"({"status":"ok","clients":0})");
    EXPECT_EQ(statusOver(server.port(), false), R"({"status":"ok","clients":0})");

    // The sender's id is kept with the message, because the server is asked per client whether the
    // connection is secure.
    std::vector<std::pair<SignalingMessage, SignalingClientId>> received;
    QObject::connect(
        &server, &SignalingServer::messageReceived,
        [&](const SignalingMessage &message, SignalingClientId id) { received.emplace_back(message, id); });
    SignalingClient secure;
    runTask(secure.connect(urlOf("wss", server.port()), server.certificateFingerprint()));
    EXPECT_TRUE(secure.isSecure());
    SignalingClient plain;
    runTask(plain.connect(urlOf("http", server.port())));
    EXPECT_FALSE(plain.isSecure());
    EXPECT_EQ(statusOver(server.port(), true), R"({"status":"ok","clients":2})");

    secure.send(SignalingMessage{.type = SignalingType::pairRequest, .data = Json{{"via", "tls"}}});
    // The first message is waited for before the second is sent. They travel on separate
    // connections, so nothing else would fix which arrives first, and the checks below rely on
    // index 0 being the TLS client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    plain.send(SignalingMessage{.type = SignalingType::pairRequest, .data = Json{{"via", "plain"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    EXPECT_EQ(received[0].first.data, (Json{{"via", "tls"}}));
    EXPECT_TRUE(server.isSecure(received[0].second));
    EXPECT_EQ(received[1].first.data, (Json{{"via", "plain"}}));
    EXPECT_FALSE(server.isSecure(received[1].second));

    // Both ways over TLS.
    std::vector<SignalingMessage> atPhone;
    QObject::connect(&secure, &SignalingClient::messageReceived,
                     [&](const SignalingMessage &message) { atPhone.push_back(message); });
    // The id noted from the client's own request is the address of the reply, so this goes back
    // over the encrypted connection.
    server.send(received[0].second, SignalingMessage{.type = SignalingType::pairAccepted});
    ASSERT_TRUE(QTest::qWaitFor([&] { return atPhone.size() == 1; }, 5000));
    EXPECT_EQ(atPhone[0].type, SignalingType::pairAccepted);
}

TEST_F(SignalingTlsTest, APinOfAnotherCertificateIsRefusedBeforeAnythingIsSent)
{
    // This is a real identity made the same way as the server's, in a second file. The pin is
    // therefore well formed and differs from the right one in value alone.
    const TlsIdentity other = loadOrCreateTlsIdentity(folder.filePath(QStringLiteral("other.pem")));
    QSignalSpy connections(&server, &SignalingServer::messageReceived);
    SignalingClient client;
    EXPECT_THROW(runTask(client.connect(urlOf("wss", server.port()), other.fingerprint)), CertificateMismatchError);
    EXPECT_FALSE(client.isConnected());
    // The server's own client list is looked at too, since the client's view alone would not show
    // a connection left registered on the other side.
    EXPECT_TRUE(SignalingServerParts::clients(server).empty());

    // A wss:// address is never tried without a pin, and a plain one never counts as secure.
    EXPECT_THROW(runTask(client.connect(urlOf("wss", server.port()))), TransportError);
    SignalingClient plain;
    runTask(plain.connect(urlOf("ws", server.port()), server.certificateFingerprint()));
    EXPECT_FALSE(plain.isSecure());
}

TEST_F(SignalingTlsTest, AHandshakeThatNeverEndsOrFailsFreesItsSocket)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    const Row rows[] = {
        // A record header that promises more than ever comes.
        {"stalled handshake", QByteArray::fromHex("160301ffff01")},
        {"garbage after the record byte", QByteArray::fromHex("16ffffffff") + QByteArray(64, 'x')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(row.bytes);
        // Seeing the count reach 1 first gives the later wait for 0 its meaning: without it, that
        // wait could succeed before the server had taken the connection at all.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 1; }, 5000));
        // The test sends nothing more and does not close its socket, so the disconnect has to come
        // from the server. Both ends are checked, the socket here and the server's count below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 0; }, 5000));
    }
    // After both bad handshakes a proper one still succeeds on the same port, and no client was
    // left counted.
    EXPECT_EQ(statusOver(server.port(), true), R"({"status":"ok","clients":0})");
}

TEST(SignalingTlsFallbackTest, AnUnusableCertificateFileLeavesPlainSignalingOnly)
{
    test::LogCapture log;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("host.pem"));
    // The file must be complete on disk before the server starts, so this test builds its own
    // server instead of using the fixture, whose server starts with no file present.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a certificate");
    out.close();
    SignalingServer server(SignalingServer::Options{.preferredPort = 0,
                                                    .listenAddress = "127.0.0.1",
                                                    .requestHeadTimeout = 120s,
                                                    .certificateFile = file.toStdString()});
    server.start();
    // An empty fingerprint is how the server shows that it has no certificate; starting does not
    // throw.
    EXPECT_TRUE(server.certificateFingerprint().empty());
    EXPECT_TRUE(log.containsPrefix("[Server] No TLS this run, plain connections only: "));
    EXPECT_EQ(statusOver(server.port(), false), R"({"status":"ok","clients":0})");
    // A pinned phone is refused at once: it does not wait out its own time limit (the server's
    // head deadline is far off).
    SignalingClient pinned;
    try {
        // Any 64 hex digits will do as a pin, since no certificate is ever presented to compare
        // with it.
        runTask(pinned.connect(urlOf("wss", server.port()), std::string(64, 'a')));
        ADD_FAILURE() << "connected";
    } catch (const TransportError &error) {
        // The time limit and a refusal arrive as the same exception type, so the text tells them
        // apart: finding "not ready within" would mean the client had waited its limit out.
        EXPECT_EQ(std::string(error.what()).find("not ready within"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace bruneld
