#include "infrastructure/signaling/signaling_server.h"

#include "infrastructure/signaling/tls_handshakes.h"
#include "infrastructure/signaling/tls_identity.h"
#include "infrastructure/signaling/transport_error.h"
#include "shared/runtime/log.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocketServer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace bruneld {

namespace {

constexpr char serverTag[] = "Server";
constexpr int kListenBacklog = 1024;
// Connections taken in one turn of the event loop. The listener accepts for as long as the
// system's queue holds one, so a flood that refills it as fast as we take them would otherwise
// keep the loop in one pass, and the sockets already served would wait for the flood's end.
constexpr int kAcceptsPerTurn = 128;
// Addresses whose flood is logged at a time; more floods than that are not logged one by one.
constexpr std::size_t kMaxLoggedFloods = 64;
// How often connections waiting for their TLS handshake are looked at again.
constexpr std::chrono::milliseconds kTlsTurn{5};
// The connections of an address closed for room count against it with this time constant
// (seconds): an address that comes back at once after each close makes room again before one
// that came once.
constexpr std::chrono::duration<double> kClosesMemory{10.0};
// Addresses whose closes are remembered; beyond that the ones hardly counting are forgotten.
constexpr std::size_t kMaxRememberedAddresses = 4096;
// How long an address the host vouched for keeps its first turn at TLS.
constexpr std::chrono::minutes kVouchedAddressMemory{10};
// Addresses remembered so; the oldest goes first.
constexpr std::size_t kMaxVouchedAddresses = 64;

// True when the head asks to switch to the WebSocket protocol; whether the rest of the
// handshake is valid is for the WebSocket layer to judge (and to answer).
bool isUpgradeRequest(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        if (line.left(colon).trimmed().toLower() != "upgrade")
            continue;
        for (const QByteArray &token : line.mid(colon + 1).split(','))
            if (token.trimmed().toLower() == "websocket")
                return true;
    }
    return false;
}

// RFC 6455: the key is 16 random bytes in Base64 (24 characters). Qt's server accepts any
// text, so a handshake with another key is refused here.
bool hasValidWebSocketKey(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != "sec-websocket-key")
            continue;
        const QByteArray key = line.mid(colon + 1).trimmed();
        const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
        return key.size() == 24 && decoded && decoded.decoded.size() == 16;
    }
    return false;
}

// The first byte of every TLS connection: a handshake record (RFC 8446, 5.1). No HTTP method
// starts with it.
constexpr char kTlsHandshakeRecord = 0x16;

// Hands out sockets that can still start TLS once their first byte says so, so one port serves
// both wss:// and ws://.
class TlsCapableTcpServer final : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }
};

// The remote address a connection counts against, IPv4 as dotted text also when mapped.
QString remoteAddressOf(const QHostAddress &address)
{
    bool isV4 = false;
    if (const quint32 v4 = address.toIPv4Address(&isV4); isV4)
        return QHostAddress(v4).toString();
    return address.toString();
}

// The index of the entry to close first among `entries` (oldest first) for which `counts` is
// true: one of the address holding the most of them; between addresses that hold as many, the
// one that has had the most closed for room lately (`closedLately`), then the one whose oldest
// comes first; of that address its oldest. npos when none counts.
template <typename Entries, typename AddressOf, typename Counts, typename ClosedLately>
std::size_t fairestVictim(const Entries &entries, AddressOf addressOf, Counts counts, ClosedLately closedLately)
{
    struct Held
    {
        std::size_t count = 0;
        double closed = 0;
    };
    std::unordered_map<QString, Held> held;
    for (const auto &entry : entries)
        if (counts(entry))
            ++held[addressOf(entry)].count;
    const Held *worst = nullptr;
    for (auto &[address, figures] : held) {
        figures.closed = closedLately(address);
        if (!worst || figures.count > worst->count || (figures.count == worst->count && figures.closed > worst->closed))
            worst = &figures;
    }
    for (std::size_t i = 0; worst && i < entries.size(); ++i) {
        if (!counts(entries[i]))
            continue;
        const Held &figures = held[addressOf(entries[i])];
        if (figures.count == worst->count && figures.closed == worst->closed)
            return i;
    }
    return static_cast<std::size_t>(-1);
}

// The head was only peeked at: a socket closed with bytes still unread sends a reset, which may
// overtake the answer, so they are read (and dropped) first.
void answerAndClose(QTcpSocket *socket, const QByteArray &response)
{
    socket->readAll();
    socket->write(response);
    socket->disconnectFromHost();
}

void answerBadRequest(QTcpSocket *socket)
{
    answerAndClose(socket, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

} // namespace

SignalingServer::SignalingServer(QObject *parent) : SignalingServer(Options{}, parent) {}

SignalingServer::SignalingServer(Options options, QObject *parent) : QObject(parent), m_options(options) {}

SignalingServer::~SignalingServer() = default;

void SignalingServer::start()
{
    m_thread.check("SignalingServer::start");
    if (m_listener)
        throw TransportError("signaling server already started");
    loadTlsIdentity();
    QTcpServer *listener = m_tls ? new TlsCapableTcpServer(this) : new QTcpServer(this);
    // A burst of connection attempts must not overflow the system's queue of connections not
    // yet taken, or a phone's attempt among them waits for its retry.
    listener->setListenBacklogSize(kListenBacklog);
    const QHostAddress address(QString::fromStdString(m_options.listenAddress));
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        delete listener;
        throw TransportError("not an IPv4 address to listen on: " + m_options.listenAddress);
    }
    if (!listener->listen(address, m_options.preferredPort)) {
        logLine(serverTag, "Port " + std::to_string(m_options.preferredPort) + " unavailable ("
                               + listener->errorString().toStdString() + "), falling back to OS-assigned port");
        if (!listener->listen(address, 0)) {
            const std::string error = listener->errorString().toStdString();
            delete listener;
            throw TransportError(error);
        }
    }
    m_listener = listener;
    m_port = m_listener->serverPort();
    logLine(serverTag, "Bound to " + m_options.listenAddress + ":" + std::to_string(m_port));

    m_headDeadline = new QTimer(this);
    m_headDeadline->setSingleShot(true);
    connect(m_headDeadline, &QTimer::timeout, this, &SignalingServer::closeOverdueHeads);
    if (m_tls) {
        m_handshakes = new TlsHandshakes(*m_tls, this);
        connect(m_handshakes, &TlsHandshakes::encrypted, this, &SignalingServer::handshakeDone);
        connect(m_handshakes, &TlsHandshakes::failed, this, &SignalingServer::handshakeFailed);
        m_tlsTurn = new QTimer(this);
        m_tlsTurn->setInterval(kTlsTurn);
        connect(m_tlsTurn, &QTimer::timeout, this, &SignalingServer::startWaitingHandshakes);
    }

    m_upgrader = new QWebSocketServer(QStringLiteral("bruneld"), QWebSocketServer::NonSecureMode, this);
    connect(m_upgrader, &QWebSocketServer::newConnection, this, [this] { addClient(m_upgrader); });
    if (m_tls) {
        // Never listens itself: it only upgrades connections already encrypted here.
        m_secureUpgrader = new QWebSocketServer(QStringLiteral("bruneld"), QWebSocketServer::SecureMode, this);
        connect(m_secureUpgrader, &QWebSocketServer::newConnection, this, [this] { addClient(m_secureUpgrader); });
    }
    connect(m_listener, &QTcpServer::newConnection, this, &SignalingServer::acceptPending);
}

void SignalingServer::loadTlsIdentity()
{
    if (m_options.certificateFile.empty())
        return;
    if (!QSslSocket::supportsSsl()) {
        logLine(serverTag, "No TLS library available: plain connections only");
        return;
    }
    try {
        const TlsIdentity identity = loadOrCreateTlsIdentity(QString::fromStdString(m_options.certificateFile));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(identity.certificate);
        configuration.setPrivateKey(identity.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        m_tls = configuration;
        m_fingerprint = identity.fingerprint;
        logLine(serverTag, "TLS certificate SHA-256 " + m_fingerprint);
    } catch (const TransportError &error) {
        // Phones that pinned this host refuse a plain connection: they are not let in unnoticed.
        logLine(serverTag, std::string("No TLS this run, plain connections only: ") + error.what());
    }
}

void SignalingServer::acceptPending()
{
    while (m_acceptedThisTurn < kAcceptsPerTurn) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        if (!socket)
            return;
        // Once the turn's share is taken, the listener's own queue fills and it stops accepting
        // until the next turn takes what it holds.
        if (m_acceptedThisTurn++ == 0)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_acceptedThisTurn = 0;
                    acceptPending();
                },
                Qt::QueuedConnection);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectRequestHead(socket); });
        connect(socket, &QObject::destroyed, this, [this, socket] { forgetHeadless(socket); });
        const QString address = remoteAddressOf(socket->peerAddress());
        // One deadline timer for them all, in their order: a timer each costs every accept more.
        m_headless.push_back(
            {.socket = socket, .address = address, .deadline = Clock::now() + m_options.requestHeadTimeout});
        if (!m_headDeadline->isActive())
            m_headDeadline->start(m_options.requestHeadTimeout);
        const std::size_t fromAddress = connectionsFrom(address);
        if (fromAddress <= m_options.maxConnectionsPerAddress / 2)
            m_floodingAddresses.erase(address);
        if (connectionCount() <= m_options.maxConnections)
            m_closingHeadless = false;
        // The newcomer is headless itself, so its address always has one to close.
        if (fromAddress > m_options.maxConnectionsPerAddress && closeOldestHeadless(address)) {
            // Once per address while its flood lasts; a socket already gone has no address.
            if (!address.isEmpty() && m_floodingAddresses.size() < kMaxLoggedFloods
                && m_floodingAddresses.insert(address).second)
                logLine(serverTag, "More than " + std::to_string(m_options.maxConnectionsPerAddress)
                                       + " connections from " + address.toStdString()
                                       + ": closing its oldest that has sent no request");
        }
        while (connectionCount() > m_options.maxConnections && !m_headless.empty()) {
            if (!m_closingHeadless)
                logLine(serverTag, "More than " + std::to_string(m_options.maxConnections)
                                       + " connections: closing the oldest that has sent no request");
            m_closingHeadless = true;
            closeFairestHeadless();
        }
    }
}

void SignalingServer::noteClosedForRoom(const QString &address)
{
    const Clock::time_point now = Clock::now();
    if (m_closedForRoom.size() >= kMaxRememberedAddresses)
        std::erase_if(m_closedForRoom, [&](const auto &entry) { return decayed(entry.second, now) < 0.5; });
    Closes &closes = m_closedForRoom[address];
    closes.count = decayed(closes, now) + 1;
    closes.at = now;
}

double SignalingServer::decayed(const Closes &closes, Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - closes.at).count();
    return closes.count * std::exp(-seconds / kClosesMemory.count());
}

double SignalingServer::closedLately(const QString &address) const
{
    const auto found = m_closedForRoom.find(address);
    return found == m_closedForRoom.end() ? 0 : decayed(found->second, Clock::now());
}

std::size_t SignalingServer::connectionsFrom(const QString &address) const
{
    return std::count_if(m_headless.begin(), m_headless.end(),
                         [&](const Headless &entry) { return entry.address == address; })
           + clientsFrom(address);
}

std::size_t SignalingServer::clientsFrom(const QString &address) const
{
    return std::count_if(m_admissions.begin(), m_admissions.end(),
                         [&](const auto &entry) { return entry.second.address == address; });
}

void SignalingServer::forgetHeadless(QTcpSocket *socket)
{
    // Only one on this thread: a socket deleted on the TLS thread may share its address.
    std::erase_if(m_headless,
                  [socket](const Headless &entry) { return entry.socket == socket && entry.handshake == 0; });
}

bool SignalingServer::closeOldestHeadless(const QString &address)
{
    const auto found = std::find_if(m_headless.begin(), m_headless.end(),
                                    [&](const Headless &entry) { return entry.address == address; });
    if (found == m_headless.end())
        return false;
    closeHeadlessAt(std::size_t(found - m_headless.begin()), true);
    return true;
}

void SignalingServer::closeFairestHeadless()
{
    // Not the newcomer, which cannot have sent anything yet: it goes only when it is alone.
    const QTcpSocket *newcomer = m_headless.back().socket;
    const std::size_t victim = fairestVictim(
        m_headless, [](const Headless &entry) -> const QString & { return entry.address; },
        [&](const Headless &entry) { return entry.socket != newcomer; },
        [this](const QString &address) { return closedLately(address); });
    closeHeadlessAt(victim < m_headless.size() ? victim : m_headless.size() - 1, true);
}

void SignalingServer::closeHeadlessAt(std::size_t index, bool forRoom)
{
    const Headless entry = m_headless[index];
    m_headless.erase(m_headless.begin() + std::ptrdiff_t(index));
    if (forRoom)
        noteClosedForRoom(entry.address);
    if (entry.handshake != 0) {
        m_handshakes->cancel(entry.handshake);
        return;
    }
    disconnect(entry.socket, nullptr, this, nullptr);
    entry.socket->abort();
    entry.socket->deleteLater();
}

void SignalingServer::closeOverdueHeads()
{
    const Clock::time_point now = Clock::now();
    while (!m_headless.empty() && m_headless.front().deadline <= now)
        closeHeadlessAt(0, false);
    if (!m_headless.empty())
        m_headDeadline->start(std::chrono::ceil<std::chrono::milliseconds>(m_headless.front().deadline - now));
}

void SignalingServer::inspectRequestHead(QTcpSocket *socket)
{
    if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
        if (tls->mode() == QSslSocket::UnencryptedMode) {
            // Peeked on the plain socket: the handshake still reads this byte.
            char first = 0;
            if (tls->peek(&first, 1) < 1)
                return;
            if (first == kTlsHandshakeRecord) {
                requestTls(socket);
                return;
            }
        } else if (!tls->isEncrypted()) {
            return; // the handshake is under way; the head deadline still runs
        }
    }
    const auto limit = static_cast<qint64>(m_options.maxRequestHeadBytes);
    // Peek only: the WebSocket layer reads the handshake itself.
    const QByteArray buffered = socket->peek(limit);
    // A TLS handshake where none is served (no usable certificate this run): the phone hears at
    // once, rather than at the head deadline.
    if (!m_tls && buffered.startsWith(kTlsHandshakeRecord)) {
        socket->abort();
        return;
    }
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffered.size() >= limit)
            socket->abort();
        return;
    }
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    forgetHeadless(socket);
    if (!isUpgradeRequest(buffered.left(end))) {
        answerStatus(socket);
        return;
    }
    if (!hasValidWebSocketKey(buffered.left(end))) {
        answerBadRequest(socket);
        return;
    }
    // From here the WebSocket layer owns the handshake and its own timeout.
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const auto *tls = qobject_cast<QSslSocket *>(socket);
    (tls && tls->isEncrypted() ? m_secureUpgrader : m_upgrader)->handleConnection(socket);
}

void SignalingServer::requestTls(QTcpSocket *socket)
{
    const auto found = std::find_if(m_headless.begin(), m_headless.end(), [socket](const Headless &entry) {
        return entry.socket == socket && entry.handshake == 0;
    });
    if (found == m_headless.end() || found->waitingForTls)
        return;
    // Nothing more is read here until the handshake is done: the TLS layer reads it all.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    found->waitingForTls = true;
    // Not from here: this runs inside the socket's own readyRead, and a socket handed to the TLS
    // thread must be one that nothing on this thread is still inside of.
    if (!m_tlsTurnPosted) {
        m_tlsTurnPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_tlsTurnPosted = false;
                startWaitingHandshakes();
            },
            Qt::QueuedConnection);
    }
}

void SignalingServer::startWaitingHandshakes()
{
    const Clock::time_point now = Clock::now();
    const auto refill = [&](TlsBudget &budget, double perSecond, double burst) {
        const double seconds = std::chrono::duration<double>(now - budget.at).count();
        budget.tokens = std::min(burst, budget.tokens + seconds * perSecond);
        budget.at = now;
    };
    const auto total = double(m_options.maxTlsStartsPerSecond);
    const auto perAddress = double(m_options.maxTlsStartsPerAddressPerSecond);
    // Bursts of a quarter second's share: a flood's first burst cannot take a whole second's.
    const double totalBurst = std::max(1.0, total / 4);
    const double addressBurst = std::max(1.0, perAddress / 4);
    refill(m_tlsBudget, total, totalBurst);
    for (auto it = m_tlsBudgetFrom.begin(); it != m_tlsBudgetFrom.end();) {
        refill(it->second, perAddress, addressBurst);
        // Full again: as if it had started none lately.
        it = it->second.tokens >= addressBurst ? m_tlsBudgetFrom.erase(it) : std::next(it);
    }
    for (auto it = m_vouchedAddresses.begin(); it != m_vouchedAddresses.end();)
        it = now - it->second > kVouchedAddressMemory ? m_vouchedAddresses.erase(it) : std::next(it);

    while (m_tlsBudget.tokens >= 1) {
        // An address the host vouched for lately goes first (a trusted phone coming back); then
        // the address whose last start is longest ago, none at all first, its oldest connection
        // first: a busy address cannot keep the others waiting.
        std::optional<std::size_t> next;
        int nextClass = 0;
        Clock::time_point nextLast{};
        for (std::size_t i = 0; i < m_headless.size(); ++i) {
            const Headless &entry = m_headless[i];
            // One whose peer has left waits for its deletion, not for a handshake.
            if (!entry.waitingForTls || entry.socket->state() != QAbstractSocket::ConnectedState)
                continue;
            const auto budget = m_tlsBudgetFrom.find(entry.address);
            if (budget != m_tlsBudgetFrom.end() && budget->second.tokens < 1)
                continue;
            const int entryClass = m_vouchedAddresses.contains(entry.address) ? 2
                                   : budget == m_tlsBudgetFrom.end()          ? 1
                                                                              : 0;
            const Clock::time_point last = budget == m_tlsBudgetFrom.end() ? Clock::time_point{} : budget->second.last;
            if (!next || entryClass > nextClass || (entryClass == nextClass && last < nextLast)) {
                next = i;
                nextClass = entryClass;
                nextLast = last;
            }
            if (entryClass == 2)
                break;
        }
        if (!next)
            break;
        Headless &entry = m_headless[*next];
        entry.waitingForTls = false;
        auto *tls = static_cast<QSslSocket *>(entry.socket);
        // From here until it comes back, this thread does not touch it.
        disconnect(tls, nullptr, this, nullptr);
        tls->setParent(nullptr);
        entry.handshake = m_handshakes->start(tls);
        m_tlsBudget.tokens -= 1;
        TlsBudget &budget =
            m_tlsBudgetFrom.try_emplace(entry.address, TlsBudget{.tokens = addressBurst, .at = now}).first->second;
        budget.tokens -= 1;
        budget.last = now;
    }
    const bool waiting = std::any_of(m_headless.begin(), m_headless.end(), [](const Headless &entry) {
        return entry.waitingForTls && entry.socket->state() == QAbstractSocket::ConnectedState;
    });
    if (waiting && !m_tlsTurn->isActive())
        m_tlsTurn->start();
    else if (!waiting)
        m_tlsTurn->stop();
}

void SignalingServer::handshakeDone(std::uint64_t handshake, QSslSocket *socket)
{
    const auto found = std::find_if(m_headless.begin(), m_headless.end(),
                                    [handshake](const Headless &entry) { return entry.handshake == handshake; });
    if (found == m_headless.end()) {
        // Closed for room or at its deadline while it was away.
        socket->abort();
        socket->deleteLater();
        return;
    }
    found->handshake = 0;
    socket->setParent(m_listener);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectRequestHead(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forgetHeadless(socket); });
    // The head may have come with the handshake.
    if (socket->bytesAvailable() > 0)
        inspectRequestHead(socket);
}

void SignalingServer::handshakeFailed(std::uint64_t handshake)
{
    std::erase_if(m_headless, [handshake](const Headless &entry) { return entry.handshake == handshake; });
}

void SignalingServer::answerStatus(QTcpSocket *socket)
{
    const std::string body = "{\"status\":\"ok\",\"clients\":" + std::to_string(m_clients.size()) + "}";
    const std::string response = "HTTP/1.1 200 OK\r\n"
                                 "Content-Type: application/json; charset=utf-8\r\n"
                                 "Content-Length: "
                                 + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    answerAndClose(socket, QByteArray::fromStdString(response));
}

void SignalingServer::addClient(QWebSocketServer *upgrader)
{
    while (QWebSocket *socket = upgrader->nextPendingConnection()) {
        socket->setParent(this);
        // Before anything is read from it: Qt's own limits are about 2 GiB.
        socket->setMaxAllowedIncomingFrameSize(m_options.maxMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(m_options.maxMessageBytes);
        m_clients.push_back(socket);
        m_admissions[socket] = Admission{.address = remoteAddressOf(socket->peerAddress())};
        const SignalingClientId id = ++m_lastClientId;
        m_socketsById.emplace(id, socket);
        if (upgrader == m_secureUpgrader)
            m_secureClients.insert(id);
        logLine(serverTag, "WebSocket client connected (" + socket->peerAddress().toString().toStdString() + ":"
                               + std::to_string(socket->peerPort()) + "), total: " + std::to_string(m_clients.size()));
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString &text) { handleTextFrame(id, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket, id] {
            if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
                logLine(serverTag, "Closed a WebSocket client whose message exceeded "
                                       + std::to_string(m_options.maxMessageBytes) + " bytes");
            removeClient(socket);
            m_socketsById.erase(id);
            m_secureClients.erase(id);
            logLine(serverTag, "WebSocket client disconnected, remaining: " + std::to_string(m_clients.size()));
            socket->deleteLater();
            Q_EMIT clientDisconnected(id);
        });
        // A socket that ended before it was handed over (its peer sent the head and an oversized
        // frame at once) reports no disconnect of its own; closed by a deadline or for room, it
        // is deleted all the same and must leave nothing behind that points at it.
        connect(socket, &QObject::destroyed, this, [this, socket, id] {
            removeClient(socket);
            m_secureClients.erase(id);
            if (m_socketsById.erase(id) == 0)
                return;
            QMetaObject::invokeMethod(
                this, [this, id] { Q_EMIT clientDisconnected(id); }, Qt::QueuedConnection);
        });
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                [this, socket](QAbstractSocket::SocketError) {
                    removeClient(socket);
                    logLine(serverTag, "WebSocket client error: " + socket->errorString().toStdString()
                                           + ", remaining: " + std::to_string(m_clients.size()));
                });
        admit(socket);
    }
}

void SignalingServer::admit(QWebSocket *socket)
{
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket, this] {
        const auto found = m_admissions.find(socket);
        if (found == m_admissions.end() || found->second.askedToPair || found->second.paired)
            return;
        logLine(serverTag, "Closing a WebSocket client that sent no pair request within "
                               + std::to_string(m_options.pairRequestTimeout.count() / 1000) + " s");
        socket->abort();
        socket->deleteLater();
    });
    deadline->start(m_options.pairRequestTimeout);
    const QString address = m_admissions[socket].address;
    if (clientsFrom(address) > m_options.maxClientsPerAddress) {
        logLine(serverTag, "More than " + std::to_string(m_options.maxClientsPerAddress) + " WebSocket clients from "
                               + address.toStdString() + ": closing its oldest unpaired one");
        makeRoom(&address, socket);
    }
    if (m_clients.size() > m_options.maxClients) {
        logLine(serverTag, "More than " + std::to_string(m_options.maxClients)
                               + " WebSocket clients: closing the oldest unpaired one");
        makeRoom(nullptr, socket);
    }
}

// A flood of new sockets then only ever pushes out older ones, its own first, and a phone that
// connects during it still gets its turn. Paired sockets are never closed for room.
void SignalingServer::makeRoom(const QString *address, QWebSocket *newcomer)
{
    const auto admissionOf = [this](QWebSocket *client) -> const Admission & { return m_admissions[client]; };
    const auto candidate = [&](QWebSocket *client, bool vouched) {
        const Admission &admission = admissionOf(client);
        return client != newcomer && !admission.paired && admission.vouched == vouched
               && (!address || admission.address == *address);
    };
    const auto addressOf = [&](QWebSocket *client) -> const QString & { return admissionOf(client).address; };
    const auto closed = [this](const QString &from) { return closedLately(from); };
    std::size_t victim = fairestVictim(
        m_clients, addressOf, [&](QWebSocket *client) { return candidate(client, false); }, closed);
    if (victim >= m_clients.size())
        victim = fairestVictim(
            m_clients, addressOf, [&](QWebSocket *client) { return candidate(client, true); }, closed);
    QWebSocket *victimSocket = victim < m_clients.size() ? m_clients[victim] : newcomer;
    noteClosedForRoom(admissionOf(victimSocket).address);
    victimSocket->abort();
    // Also when the abort reports no end of its own.
    removeClient(victimSocket);
    victimSocket->deleteLater();
}

void SignalingServer::removeClient(QWebSocket *socket)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), socket), m_clients.end());
    m_admissions.erase(socket);
}

void SignalingServer::handleTextFrame(SignalingClientId client, const QString &text)
{
    SignalingMessage message;
    try {
        message = SignalingMessage::decode(text.toStdString());
    } catch (const EnvelopeError &error) {
        if (error.overBound())
            logLine(serverTag, std::string("Dropped a signaling message: ") + error.what());
        return; // not an envelope of ours: dropped, the socket stays open
    } catch (const std::exception &) {
        return;
    }
    if (message.type == SignalingType::pairRequest)
        if (const auto found = m_admissions.find(socketOf(client).data()); found != m_admissions.end())
            found->second.askedToPair = true;
    QMetaObject::invokeMethod(
        this,
        [this, message = std::move(message), client] {
            m_thread.check("SignalingServer's delivery");
            try {
                Q_EMIT messageReceived(message, client);
            } catch (const std::exception &error) {
                logLine(serverTag, std::string("Signaling listener failed: ") + error.what());
            } catch (...) {
                logLine(serverTag, "Signaling listener failed");
            }
        },
        Qt::QueuedConnection);
}

void SignalingServer::send(SignalingClientId client, const SignalingMessage &message)
{
    m_thread.check("SignalingServer::send");
    const QPointer<QWebSocket> socket = socketOf(client);
    if (!socket)
        return;
    if (message.type == SignalingType::pairAccepted)
        if (const auto found = m_admissions.find(socket.data()); found != m_admissions.end())
            found->second.paired = true;
    socket->sendTextMessage(QString::fromStdString(message.encode()));
    // On its way before the peer session closes or the program ends.
    if (message.type == SignalingType::disconnect)
        socket->flush();
}

void SignalingServer::vouchFor(SignalingClientId client)
{
    const auto found = m_admissions.find(socketOf(client).data());
    if (found == m_admissions.end())
        return;
    found->second.vouched = true;
    if (m_vouchedAddresses.size() >= kMaxVouchedAddresses && !m_vouchedAddresses.contains(found->second.address))
        m_vouchedAddresses.erase(std::min_element(m_vouchedAddresses.begin(), m_vouchedAddresses.end(),
                                                  [](const auto &a, const auto &b) { return a.second < b.second; }));
    m_vouchedAddresses[found->second.address] = Clock::now();
}

bool SignalingServer::isConnected(SignalingClientId client) const
{
    const QPointer<QWebSocket> socket = socketOf(client);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

std::string SignalingServer::peerAddress(SignalingClientId client) const
{
    const QPointer<QWebSocket> socket = socketOf(client);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return {};
    QHostAddress address = socket->peerAddress();
    // Shown as the phone's IPv4 address, not as its IPv6 mapping.
    bool isV4 = false;
    if (const quint32 v4 = address.toIPv4Address(&isV4); isV4)
        address = QHostAddress(v4);
    return address.toString().toStdString() + ":" + std::to_string(socket->peerPort());
}

QPointer<QWebSocket> SignalingServer::socketOf(SignalingClientId client) const
{
    const auto found = m_socketsById.find(client);
    return found == m_socketsById.end() ? nullptr : found->second;
}

} // namespace bruneld
