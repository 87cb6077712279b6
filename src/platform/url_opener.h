#pragma once

#include <QUrl>

namespace bruneld {

// Hands an address to the platform, which opens it in the app that handles it (a browser for
// web pages). Fire and forget: whether anything opened is not reported.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

// QDesktopServices on the desktop.
class DesktopUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override;
};

} // namespace bruneld
