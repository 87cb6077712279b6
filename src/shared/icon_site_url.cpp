#include "shared/icon_site_url.h"

#include <QString>
#include <QUrl>

namespace bruneld {

bool isIcooonUrl(std::string_view url)
{
    if (url.empty())
        return false;
    const QUrl parsed(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    // A substring test would also accept hosts such as "icooon-mono.com.example.net".
    const QString host = parsed.host().toLower();
    const QString site = QString::fromLatin1(icooonHostName.data(), qsizetype(icooonHostName.size()));
    return host == site || host.endsWith(QLatin1Char('.') + site);
}

} // namespace bruneld
