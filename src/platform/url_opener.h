#pragma once

#include <QUrl>

namespace bruneld {

// Opens a web address in the user's browser, a separate application.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False when no application took the address.
    virtual bool openUrl(const QUrl &url) = 0;

    // QDesktopServices.
    static UrlOpener &system();
};

} // namespace bruneld
