#include "platform/url_opener.h"

#include <QDesktopServices>

namespace bruneld {

namespace {

class DesktopUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

UrlOpener &UrlOpener::system()
{
    static DesktopUrlOpener opener;
    return opener;
}

} // namespace bruneld
