#pragma once

// The host's signaling endpoint: one TCP port that upgrades WebSocket requests and answers
// every other request with a small status reply. With a certificate the same port also speaks
// TLS (wss://, and the status reply over https): a connection whose first byte opens a TLS
// handshake is encrypted first, anything else is served in plain as before.
//
// Making room. Every connection counts against the bounds below. When one more would pass a
// bound, the server closes what has done least, and the newcomer only when nothing else may go:
// a connection that has not sent its whole request head (one in or waiting for its TLS
// handshake among them) before any WebSocket; among WebSockets, one the host has not vouched
// for (no pair request with the current pairing code or a device secret, see vouchFor) before
// one it has, and one it has paired never. Among equals the address holding the most of them
// gives one up, its oldest; between addresses that hold as many, the one that has had the most
// closed for room lately (each close counting less over seconds), then the one whose oldest is
// oldest. How addresses sort plays no part: a stranger holding one idle socket from each of
// many addresses, and opening a new one whenever one is closed, only ever pushes out its own,
// and a phone on its way in keeps its socket until its request is vouched for.
//
// TLS work runs on a thread of its own (TlsHandshakes), so it costs this thread only the
// accept; its sockets come back encrypted. Handshakes start at most maxTlsStartsPerSecond in
// all and maxTlsStartsPerAddressPerSecond per address: beyond that a connection waits, having
// cost nothing, and the next start goes to an address the host vouched for lately (a trusted
// phone coming back), else to the address that started one least recently.
//
// Threads: GUI thread only. Signals are emitted from a posted event, after the handler that
// received the frame has returned, so listeners may call back into the server freely.

#include "infrastructure/signaling/client_id.h"
#include "infrastructure/signaling/envelope.h"
#include "shared/runtime/thread_affinity.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QWebSocket>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QSslSocket;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocketServer;

namespace bruneld {

class TlsHandshakes;

class SignalingServer final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::uint16_t defaultPort = 9876;

    struct Options
    {
        // Tried first; when it cannot be bound the system picks a free port instead.
        std::uint16_t preferredPort = defaultPort;
        // The IPv4 address it listens on: every interface, as phones come over the LAN; tests
        // keep it on loopback.
        std::string listenAddress = "0.0.0.0";
        // A connection that has not sent a whole request head by then is dropped.
        std::chrono::milliseconds requestHeadTimeout{10000};
        std::size_t maxRequestHeadBytes = 16 * 1024;
        // Signaling messages are small (an SDP is a few KiB): a frame or message beyond this
        // closes its socket.
        std::size_t maxMessageBytes = 1024 * 1024;
        // Open WebSockets; one more closes one not paired, as the header says.
        std::size_t maxClients = 64;
        // Every accepted connection: the WebSockets and those still sending their request head.
        // One more closes one that has not sent its head, so idle connections cannot use up the
        // process's descriptors, and a status request always finds a place (the WebSockets alone
        // never fill it).
        std::size_t maxConnections = 160;
        // The same two bounds for the connections of one remote address. One more from it closes
        // its own oldest (one that has not sent its head, else one not paired).
        std::size_t maxConnectionsPerAddress = 32;
        std::size_t maxClientsPerAddress = 16;
        // TLS handshakes begun per second, in all and from one address.
        std::size_t maxTlsStartsPerSecond = 150;
        std::size_t maxTlsStartsPerAddressPerSecond = 8;
        // A socket that has sent no pair request by then is closed.
        std::chrono::milliseconds pairRequestTimeout{30000};
        // The host's TLS key and certificate (made when missing); empty, or a file that cannot
        // be used: plain connections only.
        std::string certificateFile{};
    };

    explicit SignalingServer(QObject *parent = nullptr);
    explicit SignalingServer(Options options, QObject *parent = nullptr);
    ~SignalingServer() override;

    // Binds the IPv4 any-address (preferred port, else one the system picks) and serves
    // from then on. Throws TransportError when neither bind works. Call once.
    void start();

    // The bound port; 0 before start.
    std::uint16_t port() const { return m_port; }
    // SHA-256 of the served certificate (64 lower-case hex digits); "" without TLS.
    const std::string &certificateFingerprint() const { return m_fingerprint; }

    // Accepted connections that count against maxConnections.
    std::size_t connectionCount() const { return m_headless.size() + m_clients.size(); }

    // Writes message.encode() as one text frame. A client that has gone loses the frame
    // silently. A client sent pairAccepted counts as paired from then on: it is never closed
    // to make room for others.
    void send(SignalingClientId client, const SignalingMessage &message);
    // The host found the client's pair request credible (the current pairing code, or a device
    // secret it knows): that socket outranks idle ones when room is made.
    void vouchFor(SignalingClientId client);
    // True while the client's connection is open.
    bool isConnected(SignalingClientId client) const;
    // True for a client whose connection is encrypted with the host's certificate.
    bool isSecure(SignalingClientId client) const { return m_secureClients.contains(client); }
    // "address:port" of the client's peer; "" once it has gone.
    std::string peerAddress(SignalingClientId client) const;

Q_SIGNALS:
    // A well-formed frame from a client.
    void messageReceived(const bruneld::SignalingMessage &message, bruneld::SignalingClientId client);
    // The client's connection has ended; its id names nothing from then on.
    void clientDisconnected(bruneld::SignalingClientId client);

private:
    // The tests' read of the open WebSockets and their raw sockets.
    friend struct SignalingServerParts;
    // The client's socket while it exists.
    QPointer<QWebSocket> socketOf(SignalingClientId client) const;
    // Open WebSocket connections, in connection order.
    const std::vector<QWebSocket *> &clients() const { return m_clients; }

    using Clock = std::chrono::steady_clock;

    void acceptPending();
    void inspectRequestHead(QTcpSocket *socket);
    void answerStatus(QTcpSocket *socket);
    void loadTlsIdentity();
    // The socket's first byte opened a TLS handshake: it waits for its turn, then is encrypted.
    void requestTls(QTcpSocket *socket);
    // Starts the handshakes the budget allows, fairest first.
    void startWaitingHandshakes();
    void handshakeDone(std::uint64_t handshake, QSslSocket *socket);
    void handshakeFailed(std::uint64_t handshake);
    void addClient(QWebSocketServer *upgrader);
    void removeClient(QWebSocket *socket);
    void handleTextFrame(SignalingClientId client, const QString &text);
    void admit(QWebSocket *socket);
    // Closes a WebSocket not paired (of that address when given), as the header says; the
    // newcomer itself when every other one is paired.
    void makeRoom(const QString *address, QWebSocket *newcomer);
    void forgetHeadless(QTcpSocket *socket);
    // Closes the oldest connection of that address that has not sent its head; false when it
    // has none.
    bool closeOldestHeadless(const QString &address);
    // Closes the headless connection that has done least, fairly over addresses.
    void closeFairestHeadless();
    void closeHeadlessAt(std::size_t index, bool forRoom);
    // Closes the connections whose head is overdue and waits for the next.
    void closeOverdueHeads();
    std::size_t connectionsFrom(const QString &address) const;
    std::size_t clientsFrom(const QString &address) const;
    // Connections of an address closed for room lately, each counting less as time passes.
    struct Closes
    {
        double count = 0;
        Clock::time_point at{};
    };
    void noteClosedForRoom(const QString &address);
    static double decayed(const Closes &closes, Clock::time_point now);
    double closedLately(const QString &address) const;

    // What the limits on unpaired sockets need to know of each client.
    struct Admission
    {
        bool askedToPair = false;
        bool vouched = false;
        bool paired = false;
        QString address; // the remote address it counts against
    };
    struct Headless
    {
        QTcpSocket *socket = nullptr;
        QString address;
        Clock::time_point deadline; // for its whole request head
        bool waitingForTls = false;
        std::uint64_t handshake = 0; // while its socket is on the TLS thread
    };

    Options m_options;
    QTcpServer *m_listener = nullptr;
    QWebSocketServer *m_upgrader = nullptr;
    // Upgrades the connections that are encrypted.
    QWebSocketServer *m_secureUpgrader = nullptr;
    std::optional<QSslConfiguration> m_tls;
    std::string m_fingerprint;
    std::set<SignalingClientId> m_secureClients;
    TlsHandshakes *m_handshakes = nullptr;
    QTimer *m_tlsTurn = nullptr;
    bool m_tlsTurnPosted = false;
    struct TlsBudget
    {
        double tokens = 0;
        Clock::time_point at{};   // when tokens was last brought up to date
        Clock::time_point last{}; // the last start it paid for
    };
    TlsBudget m_tlsBudget{.tokens = 1};
    // Addresses that started a handshake lately; one missing has its whole burst.
    std::unordered_map<QString, TlsBudget> m_tlsBudgetFrom;
    std::unordered_map<QString, Closes> m_closedForRoom;
    // Addresses the host vouched for lately, and when.
    std::unordered_map<QString, Clock::time_point> m_vouchedAddresses;
    QTimer *m_headDeadline = nullptr;
    std::uint16_t m_port = 0;
    std::vector<QWebSocket *> m_clients;
    // Accepted connections whose request head is not complete yet, oldest first (so also in the
    // order of their deadlines).
    std::deque<Headless> m_headless;
    bool m_closingHeadless = false;        // logged once while the flood lasts
    int m_acceptedThisTurn = 0;            // while above 0, the turn's end is posted
    std::set<QString> m_floodingAddresses; // each logged once while its flood lasts
    std::unordered_map<QWebSocket *, Admission> m_admissions;
    std::map<SignalingClientId, QPointer<QWebSocket>> m_socketsById;
    SignalingClientId m_lastClientId = 0;
    ThreadAffinity m_thread;
};

} // namespace bruneld
