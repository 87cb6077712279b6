// Raw bytes from a LAN peer to the signaling server's port, before any WebSocket exists: the
// first-byte sniff (TLS or plain), the request line and headers, the head's size bound, the
// upgrade and key checks, and whatever follows a head that upgrades. The server runs with its
// own certificate, as the host's does, so a first byte 0x16 starts a real TLS handshake.
//
// The input's first byte picks how the peer ends: even, it stops writing after the input (the
// server sees the end at once); odd, it stays open and the server's own deadlines must end the
// connection (kept short here). Either way the server must close the connection, answer a
// status request afterwards and keep no connection once its peer is gone. "@*N:F@" stands for
// N copies of F (a 16 KiB header line from a few bytes).

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_support.h"

#include "infrastructure/signaling/signaling_server.h"
#include "infrastructure/signaling/signaling_server_parts.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QWebSocket>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

// Short, so inputs that keep the connection open cost little; the checks hold at any length.
constexpr auto headFuzzDeadline = 40ms;

bruneld::SignalingServer &headFuzzServer()
{
    static bruneld::SignalingServer *server = [] {
        bruneld::fuzz::ensureApplication();
        bruneld::SignalingServer::Options options;
        options.preferredPort = 0;
        options.listenAddress = "127.0.0.1";
        options.requestHeadTimeout = headFuzzDeadline;
        options.pairRequestTimeout = headFuzzDeadline;
        options.certificateFile =
            (bruneld::fuzz::freshFolder(QStringLiteral("tls")) + QStringLiteral("/signaling_identity.pem"))
                .toStdString();
        auto *made = new bruneld::SignalingServer(options);
        made->start();
        FUZZ_CHECK(!made->certificateFingerprint().empty());
        return made;
    }();
    return *server;
}

std::unique_ptr<QTcpSocket> headFuzzConnect(bruneld::SignalingServer &server)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, server.port());
    FUZZ_CHECK(
        bruneld::fuzz::processEventsUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5s));
    return socket;
}

// One status request; "" when the server closed it unanswered.
QByteArray headFuzzAskStatus(bruneld::SignalingServer &server)
{
    const auto socket = headFuzzConnect(server);
    socket->write("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    FUZZ_CHECK(bruneld::fuzz::processEventsUntil(
        [&] {
            answer += socket->readAll();
            return socket->state() == QAbstractSocket::UnconnectedState || answer.contains("\r\n\r\n");
        },
        5s));
    answer += socket->readAll();
    socket->abort();
    return answer;
}

// The server still serves: a plain status request is answered with 200. The head deadline is
// short here, so on a busy machine a request may meet it; one of three must be answered.
void headFuzzCheckStatus(bruneld::SignalingServer &server)
{
    QByteArray answer;
    for (int attempt = 0; attempt < 3 && answer.isEmpty(); ++attempt)
        answer = headFuzzAskStatus(server);
    if (!answer.startsWith("HTTP/1.1 200 OK\r\n")) {
        std::fprintf(stderr, "fuzz: a status request was answered with \"%s\"\n", answer.left(200).constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    bruneld::SignalingServer &server = headFuzzServer();
    if (size == 0)
        return 0;
    static std::uint64_t inputs = 0;
    {
        const bruneld::fuzz::InputTimeBound bound;
        const bool stayOpen = (data[0] & 1) != 0;
        const std::string bytes =
            bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1));
        const auto socket = headFuzzConnect(server);
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil([&] { return socket->bytesToWrite() == 0; }, 5s));
        if (!stayOpen)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
        // Whatever was sent, the server ends the connection: at once, or at its deadlines.
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil(
            [&] {
                socket->readAll();
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            5s));
        if (!bruneld::fuzz::processEventsUntil(
                [&] { return server.connectionCount() == 0 && bruneld::SignalingServerParts::clients(server).empty(); },
                5s)) {
            std::fprintf(stderr, "fuzz: the server keeps %zu connections (%zu WebSockets) after its peer went\n",
                         server.connectionCount(), bruneld::SignalingServerParts::clients(server).size());
            for (const QWebSocket *client : bruneld::SignalingServerParts::clients(server))
                std::fprintf(stderr, "fuzz:   a WebSocket in state %d, close code %d\n", int(client->state()),
                             int(client->closeCode()));
            std::abort();
        }
        if (++inputs % 16 == 0)
            headFuzzCheckStatus(server);
    }
    // Sockets the server let go are deleted later: not one of them may outlive the input.
    const bool socketsGone = bruneld::fuzz::processEventsUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return server.findChildren<QAbstractSocket *>().isEmpty();
        },
        5s);
    if (!socketsGone) {
        std::fprintf(stderr, "fuzz: the server still holds %lld sockets after their peers went\n",
                     static_cast<long long>(server.findChildren<QAbstractSocket *>().size()));
        std::abort();
    }
    return 0;
}
