#pragma once

// GET /status of the host on the fixed port, as a plain HTTP client would ask it.

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>

#include <string>

namespace bruneld::test {

struct HttpReply
{
    int status = 0;
    std::string body;
};

inline HttpReply getStatus()
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    network.setTransferTimeout(5000);
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9876/status"))));
    const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
    HttpReply result;
    if (finished) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll().toStdString();
    }
    reply->deleteLater();
    return result;
}

} // namespace bruneld::test
