#pragma once

// One HTTP GET with the limits every outgoing web request of the system has: http and https
// only, a time limit, a cap on the body, redirects followed only to http and https.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace bruneld {

struct HttpFetchLimits
{
    // The whole request, connection to last byte.
    std::chrono::milliseconds timeLimit{15'000};
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    int maxRedirects = 10;
    // For requests that carry a credential: a redirect to another host or port fails the
    // request, so the credential never reaches a server the user did not name.
    bool sameHostRedirectsOnly = false;
};

struct HttpResponse
{
    int status = 0;
    QByteArray contentType; // the Content-Type header as sent
    QByteArray body;
    QUrl finalUrl; // after redirects
};

// The request itself failed: no network, name not resolved, refused, cut off by the time
// limit or the body cap, or an address that is not http(s).
class HttpFetchError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

bool isWebUrl(const QUrl &url);

// Any HTTP status is a response (the caller judges it); throws HttpFetchError otherwise.
// Owns its network objects, so the caller may drop the task at any time. The default is made
// with parentheses (docs/coroutines.md).
QCoro::Task<HttpResponse> httpGet(QUrl url, HttpHeaders headers, HttpFetchLimits limits = HttpFetchLimits());

} // namespace bruneld
