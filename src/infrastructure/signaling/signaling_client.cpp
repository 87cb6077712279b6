/*
 * Opens a WebSocket to a host, checks its certificate against a pinned fingerprint and passes
 * decoded messages on as signals. While connecting, the socket belongs to the coroutine and its
 * handlers settle one completion; only a ready socket is adopted into m_socket, which from then on
 * marks the client as connected. Incoming frames are decoded at once but delivered from a posted
 * event. A connection ends either through lose(), which reports it, or through disconnect(), which
 * does not; both clear m_socket and cut its handlers before closing the socket.
 */
#include "infrastructure/signaling/signaling_client.h"

#include "infrastructure/signaling/tls_identity.h"
#include "infrastructure/signaling/transport_error.h"
#include "shared/runtime/completion.h"
#include "shared/runtime/log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <exception>
#include <variant>

namespace bruneld {

namespace {

constexpr char clientTag[] = "Client";
// Closing waits for the peer's close reply no longer than this.
constexpr std::chrono::milliseconds closeTimeout{3000};

std::string secondsText(std::chrono::milliseconds duration)
{
    // Whole seconds print without a fraction: 8000 ms gives "8", 1500 ms gives "1.5".
    if (duration.count() % 1000 == 0)
        return std::to_string(duration.count() / 1000);
    return QString::number(static_cast<double>(duration.count()) / 1000.0).toStdString();
}

// The certificate the host presented. QWebSocket keeps its TLS socket as a child and does not
// hand out the peer's certificate itself.
std::string peerFingerprint(const QWebSocket &socket)
{
    const auto *tls = socket.findChild<QSslSocket *>(QString(), Qt::FindDirectChildrenOnly);
    return tls ? certificateFingerprint(tls->peerCertificate()) : std::string();
}

CertificateMismatchError mismatchError()
{
    return CertificateMismatchError("the host's certificate is not the one its pairing code names");
}

// Every certificate comes to the pin check: no CA is trusted, so each one raises sslErrors.
QSslConfiguration pinnedTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({});
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

} // namespace

SignalingClient::SignalingClient(QObject *parent) : SignalingClient(defaultConnectTimeout, parent) {}

SignalingClient::SignalingClient(std::chrono::milliseconds connectTimeout, QObject *parent)
    : QObject(parent)
    , m_connectTimeout(connectTimeout)
{
}

SignalingClient::~SignalingClient() = default;

std::string SignalingClient::webSocketUrl(std::string url)
{
    // Only the first four letters change, so the "s" of "https" stays and makes "wss".
    if (url.starts_with("http"))
        url.replace(0, 4, "ws");
    return url;
}

QCoro::Task<void> SignalingClient::connect(std::string url, std::string pinnedFingerprint)
{
    const std::string target = webSocketUrl(std::move(url));
    const bool secure = target.starts_with("wss://");
    if (secure && pinnedFingerprint.empty())
        throw TransportError("no certificate fingerprint to check " + target + " against");
    logLine(clientTag, "Connecting to " + target + " (timeout: " + secondsText(m_connectTimeout) + "s)");

    // The client and its child socket may be deleted while this coroutine waits, so both are held
    // by pointers that turn null.
    QPointer<SignalingClient> self(this);
    QPointer<QWebSocket> socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Qt's own limits are about 2 GiB: a host could make the phone buffer that much.
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    // The handlers below all report to this one completion, and the wait further down resumes on
    // it.
    const Completion<std::monostate> ready;
    if (secure) {
        socket->setSslConfiguration(pinnedTlsConfiguration());
        // The errors have to be ignored inside this handler for the handshake to go on. With
        // another certificate they stand, so the handshake fails before a request is sent.
        QObject::connect(socket, &QWebSocket::sslErrors, socket, [ready, socket, pinnedFingerprint] {
            if (peerFingerprint(*socket) == pinnedFingerprint)
                socket->ignoreSslErrors();
            else
                ready.fail(mismatchError());
        });
    }
    QObject::connect(socket, &QWebSocket::connected, socket, [ready, socket, secure, pinnedFingerprint] {
        // Also when no error was raised: only the pinned certificate counts.
        if (secure && peerFingerprint(*socket) != pinnedFingerprint)
            ready.fail(mismatchError());
        else
            ready.resolve({});
    });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
                     [ready, socket] { ready.fail(TransportError(socket->errorString().toStdString())); });
    // The client (and with it the socket) going away must not leave the caller waiting; the
    // failure is posted so the caller does not resume inside a destructor.
    QObject::connect(socket, &QObject::destroyed, QCoreApplication::instance(), [ready] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [ready] { ready.fail(TransportError("signaling client destroyed while connecting")); },
            Qt::QueuedConnection);
    });
    // A child of the socket, so it goes away with it on the failure path.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [ready, timeout = m_connectTimeout] {
        ready.fail(TransportError("connection not ready within " + secondsText(timeout) + " s"));
    });
    deadline->start(m_connectTimeout);
    socket->open(QUrl(QString::fromStdString(target)));

    std::exception_ptr failure;
    try {
        co_await ready;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleaned up outside the catch block, then rethrown to the caller. The socket is already null
    // when the client's destruction caused the failure.
    if (failure) {
        if (socket) {
            // Cut first, or abort() and the later deletion would report to a completion that is
            // already settled.
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            socket->abort();
            socket->deleteLater();
        }
        std::rethrow_exception(failure);
    }
    delete deadline;
    // This removes the handlers whose context is the socket itself. The destroyed handler has the
    // application as its context, so it needs the second call.
    QObject::disconnect(socket, nullptr, socket, nullptr);
    QObject::disconnect(socket, &QObject::destroyed, nullptr, nullptr);
    if (!self)
        throw TransportError("signaling client destroyed while connecting");
    self->adopt(socket, secure);
    logLine(clientTag, "WebSocket connected");
}

// Takes over a ready socket, dropping one still held. Its handlers have this client as receiver,
// which lets forget() and disconnect() remove them all with one call.
void SignalingClient::adopt(QWebSocket *socket, bool secure)
{
    forget();
    m_socket = socket;
    m_secure = secure;
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &SignalingClient::handleTextFrame);
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // Qt closes with this code when a frame or message exceeds the limits set in connect().
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            lose("signaling message larger than " + std::to_string(maxMessageBytes) + " bytes");
        else
            lose("signaling connection closed");
    });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                     [this, socket] { lose("signaling connection failed: " + socket->errorString().toStdString()); });
}

// Reports a loss once: a failing socket may raise both an error and a disconnect, and the first
// clears m_socket. It is cleared before the signal, so listeners already see isConnected() as
// false.
void SignalingClient::lose(const std::string &reason)
{
    if (!m_socket)
        return;
    forget();
    Q_EMIT connectionLost(reason);
}

void SignalingClient::forget()
{
    if (!m_socket)
        return;
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    // Before abort(), whose disconnected signal would otherwise come back into lose().
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    // Not deleted directly, since this may run inside one of the socket's own signals.
    socket->deleteLater();
}

void SignalingClient::send(const SignalingMessage &message)
{
    if (m_socket)
        m_socket->sendTextMessage(QString::fromStdString(message.encode()));
}

QCoro::Task<void> SignalingClient::disconnect()
{
    if (!m_socket)
        co_return;
    // Taken out before the wait: isConnected() is false at once, a second call returns
    // immediately, and connectionLost is not emitted for this close.
    QPointer<QWebSocket> socket = std::exchange(m_socket, nullptr);
    QObject::disconnect(socket, nullptr, this, nullptr);
    // A socket that is already unconnected would send no disconnected signal to wait for.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        const Completion<std::monostate> closed;
        QObject::connect(socket, &QWebSocket::disconnected, socket, [closed] { closed.resolve({}); });
        // If the client is destroyed during the wait, its socket goes too. The completion is
        // posted so the caller does not resume inside the destructor.
        QObject::connect(socket, &QObject::destroyed, QCoreApplication::instance(), [closed] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [closed] { closed.resolve({}); }, Qt::QueuedConnection);
        });
        QTimer::singleShot(closeTimeout, socket, [closed] { closed.resolve({}); });
        socket->close();
        co_await closed;
    }
    // Null if the client was destroyed meanwhile; from the wait on, only locals are used, not
    // members. After a timeout, abort() ends the close that is still pending.
    if (socket) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

// Decodes a frame and posts the message to listeners. A message already posted is still delivered
// after the connection ends, so connectionLost can arrive before it.
void SignalingClient::handleTextFrame(const QString &text)
{
    SignalingMessage message;
    try {
        message = SignalingMessage::decode(text.toStdString());
    } catch (const EnvelopeError &error) {
        // Only messages over a bound are logged; other undecodable frames are dropped silently.
        if (error.overBound())
            logLine(clientTag, std::string("Dropped a signaling message: ") + error.what());
        return; // not an envelope of ours: dropped, the socket stays open
    } catch (const std::exception &) {
        return;
    }
    // Posted with this client as context, so Qt discards the event if the client is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, message = std::move(message)] {
            // A listener's exception must not travel into Qt's event loop, so it is caught and
            // logged here.
            try {
                Q_EMIT messageReceived(message);
            } catch (const std::exception &error) {
                logLine(clientTag, std::string("Signaling listener failed: ") + error.what());
            } catch (...) {
                logLine(clientTag, "Signaling listener failed");
            }
        },
        Qt::QueuedConnection);
}

} // namespace bruneld
