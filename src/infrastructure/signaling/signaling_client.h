#pragma once

// The phone's end of the signaling WebSocket. One object makes one connection; a new
// attempt uses a new client.
//
// Threads: GUI thread only. messageReceived is emitted from a posted event, after the frame
// handler has returned.

#include "infrastructure/signaling/envelope.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <string>

class QWebSocket;

namespace bruneld {

class SignalingClient final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{8000};
    // The host's own bound: a larger frame or message closes the socket before it is read.
    static constexpr qint64 maxMessageBytes = 1024 * 1024;

    explicit SignalingClient(QObject *parent = nullptr);
    explicit SignalingClient(std::chrono::milliseconds connectTimeout, QObject *parent = nullptr);
    ~SignalingClient() override;

    // Connects to one URL ("http…" is rewritten to "ws…"); completes when the WebSocket is
    // ready. Throws TransportError on a connection error, after the time limit, or when the
    // client is destroyed meanwhile; the attempt is then dropped. A wss:// URL needs the
    // host's certificate fingerprint and accepts exactly that certificate (no CA is asked):
    // another one throws CertificateMismatchError before anything is sent.
    QCoro::Task<void> connect(std::string url, std::string pinnedFingerprint = {});

    bool isConnected() const { return m_socket != nullptr; }
    // Connected over TLS to the pinned certificate.
    bool isSecure() const { return m_socket != nullptr && m_secure; }

    // Writes message.encode() as one text frame; does nothing when not connected.
    void send(const SignalingMessage &message);

    // Stops receiving, closes the socket and waits (briefly) for the close to finish. Safe
    // to call when not connected.
    QCoro::Task<void> disconnect();

    // "http://h:p" -> "ws://h:p", "https://…" -> "wss://…"; other URLs unchanged.
    static std::string webSocketUrl(std::string url);

Q_SIGNALS:
    void messageReceived(const bruneld::SignalingMessage &message);
    // The connection ended without disconnect(): the peer closed it or the socket failed.
    void connectionLost(const std::string &reason);

private:
    void adopt(QWebSocket *socket, bool secure);
    void forget();
    void lose(const std::string &reason);
    void handleTextFrame(const QString &text);

    std::chrono::milliseconds m_connectTimeout;
    QWebSocket *m_socket = nullptr;
    bool m_secure = false;
};

} // namespace bruneld
