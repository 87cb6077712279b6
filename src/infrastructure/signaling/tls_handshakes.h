#pragma once

// Server-side TLS handshakes on a thread of their own, so that connections opening TLS cost the
// GUI thread nothing but their accept: the socket goes to that thread plain and comes back
// encrypted.
//
// Threads: made, called and destroyed on one thread (the owner's); its signals arrive there from
// a posted event.

#include <QObject>
#include <QSslConfiguration>
#include <QThread>

#include <cstdint>
#include <memory>

class QSslSocket;

namespace bruneld {

class TlsHandshakes final : public QObject
{
    Q_OBJECT

public:
    explicit TlsHandshakes(QSslConfiguration configuration, QObject *parent = nullptr);
    // Closes the handshakes still under way.
    ~TlsHandshakes() override;

    // Takes the socket (unencrypted, without a parent, living on the caller's thread) and starts
    // its server handshake on the TLS thread. Returns the handshake's number, never 0.
    std::uint64_t start(QSslSocket *socket);
    // Closes that handshake's socket. One that has just finished still arrives by `encrypted`,
    // which then hands over a socket that nobody asked for any more.
    void cancel(std::uint64_t handshake);

Q_SIGNALS:
    // The socket lives on the owner's thread again, encrypted, without a parent: the receiver
    // owns it from here.
    void encrypted(std::uint64_t handshake, QSslSocket *socket);
    // The handshake failed or the peer left; its socket is gone.
    void failed(std::uint64_t handshake);

private:
    QSslConfiguration m_configuration;
    std::unique_ptr<QThread> m_thread;
    // Lives on m_thread; the handshakes' sockets are kept and closed there.
    QObject *m_worker = nullptr;
    std::uint64_t m_lastHandshake = 0;
};

} // namespace bruneld
