#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: fixed replies by path, a reply that never
// comes ("hang"), and the request heads it saw. Also answers absolute-form targets, so it can
// stand in as a proxy for made-up host names.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace bruneld::test {

class LocalHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body = {};
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray location = {}; // sent as Location when not empty
        bool hang = false;        // accept the request and never answer
        bool hold = false;        // answer only when releaseHeld() is called
        bool http10 = false;      // an HTTP/1.0 answer: no Content-Length, the close ends the body
    };

    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    // Target is the path with any query ("/quote?x=1"); a route without a query matches any.
    void route(const QByteArray &target, Reply reply) { m_routes.insert(target, std::move(reply)); }
    QString url(const QString &target) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(target);
    }
    quint16 port() const { return m_server.serverPort(); }
    const QList<QByteArray> &requests() const { return m_requests; }
    // Answers every request held so far.
    void releaseHeld()
    {
        const auto held = std::move(m_held);
        m_held.clear();
        for (const auto &[socket, reply] : held)
            if (socket)
                answer(socket, reply);
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = pending.left(end);
        m_pending.remove(socket);
        m_requests.append(head);
        QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
        if (target.startsWith("http://")) // absolute form, as sent to a proxy
            target = target.mid(target.indexOf('/', 7));
        auto it = m_routes.constFind(target);
        if (it == m_routes.constEnd())
            it = m_routes.constFind(target.left(target.indexOf('?')));
        const Reply reply = it != m_routes.constEnd() ? *it : Reply{.status = 404, .body = "not found"};
        if (reply.hang)
            return;
        if (reply.hold) {
            m_held.append({socket, reply});
            return;
        }
        answer(socket, reply);
    }

    static void answer(QTcpSocket *socket, const Reply &reply)
    {
        QByteArray out = (reply.http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(reply.status) + " Status\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        if (!reply.location.isEmpty())
            out += "Location: " + reply.location + "\r\n";
        if (!reply.http10)
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
        out += "\r\n";
        out += reply.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QByteArray> m_requests;
    QList<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
};

} // namespace bruneld::test
