#include "infrastructure/signaling/tls_handshakes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslSocket>

#include <openssl/crypto.h>

#include <memory>
#include <unordered_map>
#include <utility>

namespace bruneld {

namespace {

// The sockets whose handshake runs; touched on the TLS thread only.
class HandshakeWorker final : public QObject
{
public:
    std::unordered_map<std::uint64_t, QSslSocket *> sockets;

    void close(std::uint64_t handshake)
    {
        const auto found = sockets.find(handshake);
        if (found == sockets.end())
            return;
        QSslSocket *socket = found->second;
        sockets.erase(found);
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }

    void closeAll()
    {
        while (!sockets.empty())
            close(sockets.begin()->first);
    }
};

// OpenSSL keeps state for each thread (error queue, random generators) and frees it from the
// thread's own exit, which runs after QThread::wait has returned: a process that ends right
// after closing would end while that still runs. Freed here, before the thread reports done.
class TlsThread final : public QThread
{
protected:
    void run() override
    {
        exec();
        // The sockets closed last hold OpenSSL's objects: gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OPENSSL_thread_stop();
    }
};

// A socket on its way back; deleted with the posted call when that never runs (its receiver
// went first). Guarded: on the owner's thread its end may delete it before the call arrives.
struct Handover
{
    Handover() = default;
    Handover(const Handover &) = delete;
    Handover &operator=(const Handover &) = delete;
    ~Handover() { delete socket.data(); }
    QPointer<QSslSocket> socket;
};

} // namespace

TlsHandshakes::TlsHandshakes(QSslConfiguration configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_thread(std::make_unique<TlsThread>())
{
    m_thread->setObjectName(QStringLiteral("tls-handshakes"));
    m_worker = new HandshakeWorker;
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

TlsHandshakes::~TlsHandshakes()
{
    auto *worker = static_cast<HandshakeWorker *>(m_worker);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->closeAll(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

std::uint64_t TlsHandshakes::start(QSslSocket *incoming)
{
    const std::uint64_t handshake = ++m_lastHandshake;
    // A deletion already asked for moves with the socket and may run there first.
    const QPointer<QSslSocket> guard(incoming);
    incoming->moveToThread(m_thread.get());
    auto *worker = static_cast<HandshakeWorker *>(m_worker);
    QThread *home = thread();
    QMetaObject::invokeMethod(
        worker,
        [this, worker, guard, handshake, home, configuration = m_configuration] {
            QSslSocket *socket = guard.data();
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                if (socket)
                    socket->deleteLater();
                QMetaObject::invokeMethod(
                    this, [this, handshake] { Q_EMIT failed(handshake); }, Qt::QueuedConnection);
                return;
            }
            worker->sockets.emplace(handshake, socket);
            const auto fail = [this, worker, handshake] {
                if (!worker->sockets.contains(handshake))
                    return;
                worker->close(handshake);
                QMetaObject::invokeMethod(
                    this, [this, handshake] { Q_EMIT failed(handshake); }, Qt::QueuedConnection);
            };
            connect(socket, &QAbstractSocket::errorOccurred, worker, [socket, fail](QAbstractSocket::SocketError) {
                if (!socket->isEncrypted())
                    fail();
            });
            connect(socket, &QAbstractSocket::disconnected, worker, fail);
            connect(socket, &QSslSocket::encrypted, worker, [this, worker, socket, handshake, home] {
                disconnect(socket, &QSslSocket::encrypted, worker, nullptr);
                // Moved once the socket's own call that reported it has returned: nothing of it
                // runs here any more when the owner's thread takes it.
                QMetaObject::invokeMethod(
                    worker,
                    [this, worker, socket, handshake, home] {
                        if (worker->sockets.erase(handshake) == 0)
                            return; // closed meanwhile
                        disconnect(socket, nullptr, worker, nullptr);
                        auto handover = std::make_shared<Handover>();
                        handover->socket = socket;
                        socket->moveToThread(home);
                        QMetaObject::invokeMethod(
                            this,
                            [this, handshake, handover] {
                                QSslSocket *arrived = handover->socket.data();
                                handover->socket.clear();
                                if (arrived)
                                    Q_EMIT encrypted(handshake, arrived);
                                else
                                    Q_EMIT failed(handshake);
                            },
                            Qt::QueuedConnection);
                    },
                    Qt::QueuedConnection);
            });
            socket->setSslConfiguration(configuration);
            socket->startServerEncryption();
        },
        Qt::QueuedConnection);
    return handshake;
}

void TlsHandshakes::cancel(std::uint64_t handshake)
{
    auto *worker = static_cast<HandshakeWorker *>(m_worker);
    QMetaObject::invokeMethod(
        worker, [worker, handshake] { worker->close(handshake); }, Qt::QueuedConnection);
}

} // namespace bruneld
