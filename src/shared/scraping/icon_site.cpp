#include "shared/scraping/icon_site.h"

#include "shared/scraping/icon_site_url.h"

#include <cctype>

namespace bruneld {

namespace {

// The site's addresses are short; a longer text is not parsed to find out.
constexpr std::size_t maxIconUrlBytes = 64 * 1024;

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
    if (siteHost.isEmpty() || (host != siteHost && !host.endsWith(QLatin1Char('.') + siteHost)))
        return false;
    // The standard site is matched by host alone, as on tiles; a local test server by its port.
    return site.port() < 0 || effectivePort(url) == site.port();
}

bool isIcooonUrl(std::string_view url, const IconSite &site)
{
    // Only an http(s) address can match: an inline image of many MiB is not parsed as a URL.
    const auto startsHttp = [](std::string_view text) {
        constexpr std::string_view http = "http";
        if (text.size() < http.size())
            return false;
        for (std::size_t i = 0; i < http.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != http[i])
                return false;
        return true;
    };
    if (!startsHttp(url) || url.size() > maxIconUrlBytes)
        return false;
    return isIcooonUrl(QUrl(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode), site);
}

} // namespace bruneld
