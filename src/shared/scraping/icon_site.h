#pragma once

// The mono-icon site as one run knows it: the standard site, or a local server in tests. The
// icon search builds its addresses from the root, and only links on the site count as icons.

#include <QString>
#include <QUrl>

#include <string_view>

namespace bruneld {

struct IconSite
{
    QUrl root; // scheme, authority and "/", e.g. "https://icooon-mono.com/"

    // https, the site's host name, "/".
    static IconSite standard();
    // A root given as text; the path is forced to end in "/".
    static IconSite fromRoot(const QString &root);

    QString host() const { return root.host().toLower(); }
    // The port written in the root, or -1.
    int port() const { return root.port(); }
};

// Whether the URL is an http(s) address on the site: its host is the site's host or one of its
// subdomains (case-insensitive), and, when the root names a port, on that port. False for an empty text or a text that
// is no URL.
bool isIcooonUrl(std::string_view url, const IconSite &site);
bool isIcooonUrl(const QUrl &url, const IconSite &site);

} // namespace bruneld
