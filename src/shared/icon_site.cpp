/*
 * Builds the icon site's root URL and decides whether a URL belongs to that site. A root is either
 * the standard https one or parsed from text, and the URL test checks scheme, host and, if the
 * site has one, port.
 */
#include "shared/icon_site.h"

#include "shared/icon_site_url.h"

namespace bruneld {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

IconSite IconSite::standard()
{
    QUrl root;
    root.setScheme(QStringLiteral("https"));
    root.setHost(QString::fromLatin1(icooonHostName.data(), qsizetype(icooonHostName.size())));
    root.setPath(QStringLiteral("/"));
    return IconSite{root};
}

IconSite IconSite::fromRoot(const QString &root)
{
    QUrl url(root, QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return IconSite{url};
}

bool isIcooonUrl(const QUrl &url, const IconSite &site)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // A substring test would also accept hosts such as "icooon-mono.com.example.net".
    const QString host = url.host().toLower();
    const QString siteHost = site.host();
    // An empty site host must fail here, because it would equal the empty host of a URL without
    // one.
    if (siteHost.isEmpty() || (host != siteHost && !host.endsWith(QLatin1Char('.') + siteHost)))
        return false;
    // The standard site is matched by host alone, as on tiles; a local test server by its port.
    return site.port() < 0 || effectivePort(url) == site.port();
}

bool isIcooonUrl(std::string_view url, const IconSite &site)
{
    if (url.empty())
        return false;
    return isIcooonUrl(QUrl(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode), site);
}

} // namespace bruneld
