#include "platform/url_opener.h"

#include <QDesktopServices>

namespace bruneld {

void DesktopUrlOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace bruneld
