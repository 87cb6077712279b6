#include "shared/scraping/http_fetch.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace bruneld {

namespace {

std::string describe(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo).toStdString();
}

} // namespace

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QCoro::Task<HttpResponse> httpGet(QUrl url, HttpHeaders headers, HttpFetchLimits limits)
{
    if (!isWebUrl(url))
        throw HttpFetchError("Only http and https addresses can be fetched: " + describe(url));

    // One manager per request: nothing is shared between calls. The coroutine resumes inside
    // the reply's finished() signal, where neither the reply nor its manager may be deleted:
    // both go with deleteLater once the task ends, cut off from the frame's locals first.
    struct LaterDeleter
    {
        void operator()(QNetworkAccessManager *manager) const
        {
            for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>()) {
                // Our handlers (and the awaiter's) all have the reply as context.
                QObject::disconnect(reply, nullptr, reply, nullptr);
                reply->abort();
            }
            manager->deleteLater();
        }
    };
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setTransferTimeout(static_cast<int>(limits.timeLimit.count()));

    QNetworkReply *raw = manager->get(request); // owned by the manager
    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    bool badRedirect = false;

    const auto sameHost = [url](const QUrl &target) {
        const auto defaultPort = [](const QUrl &address) {
            return address.port(address.scheme() == QStringLiteral("https") ? 443 : 80);
        };
        return target.host() == url.host() && defaultPort(target) == defaultPort(url);
    };
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, &badRedirect, limits, sameHost](const QUrl &target) {
        if (isWebUrl(target) && (!limits.sameHostRedirectsOnly || sameHost(target))) {
            Q_EMIT raw->redirectAllowed();
        } else {
            badRedirect = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &body, &tooLarge, limits] {
        body += raw->readAll();
        if (body.size() > limits.maxBodyBytes) {
            tooLarge = true;
            raw->abort();
        }
    });
    // The transfer timeout only notices silence; this bounds a server that trickles.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    deadline.start(limits.timeLimit);

    co_await raw;
    deadline.stop();

    if (tooLarge)
        throw HttpFetchError("The answer of " + describe(url) + " is larger than " + std::to_string(limits.maxBodyBytes)
                             + " bytes");
    if (badRedirect)
        throw HttpFetchError(describe(url) + " redirects to an address that is not http(s) or not on its own host");
    if (timedOut || raw->error() == QNetworkReply::OperationCanceledError)
        throw HttpFetchError("No answer from " + describe(url) + " within " + std::to_string(limits.timeLimit.count())
                             + " ms");

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status with a broken connection behind it is a cut-off answer, not a page.
    const bool networkFailed =
        raw->error() != QNetworkReply::NoError && raw->error() < QNetworkReply::ProxyConnectionRefusedError;
    if (!status.isValid() || networkFailed)
        throw HttpFetchError("Request to " + describe(url) + " failed: " + raw->errorString().toStdString());
    body += raw->readAll();
    if (body.size() > limits.maxBodyBytes)
        throw HttpFetchError("The answer of " + describe(url) + " is larger than " + std::to_string(limits.maxBodyBytes)
                             + " bytes");
    co_return HttpResponse{
        .status = status.toInt(),
        .contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
        .body = std::move(body),
        .finalUrl = raw->url(),
    };
}

} // namespace bruneld
