#include "platform/url_opener.h"

#include <QDesktopServices>

namespace bruneld {

namespace {

class SystemUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

UrlOpener &UrlOpener::system()
{
    static SystemUrlOpener opener;
    return opener;
}

} // namespace bruneld
