#include "platform/window_cover_watch.h"

#ifndef Q_OS_WIN
#include "platform/x11/x11_visibility_watch.h"
#endif

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

namespace bruneld {

std::unique_ptr<WindowCoverWatch> WindowCoverWatch::create(QWindow &window)
{
#ifdef Q_OS_WIN
    Q_UNUSED(window);
    return nullptr;
#else
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return nullptr;
    auto watch = watchX11Visibility(static_cast<unsigned long>(window.winId()));
    if (!watch)
        return nullptr;
    return std::unique_ptr<WindowCoverWatch>(new WindowCoverWatch(std::move(watch)));
#endif
}

WindowCoverWatch::WindowCoverWatch(std::unique_ptr<X11VisibilityWatch> watch) : m_watch(std::move(watch))
{
    m_notifier = new QSocketNotifier(m_watch->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        if (m_watch->readEvents())
            Q_EMIT coveredChanged(m_watch->fullyObscured());
    });
    // Events that came with the setup itself.
    if (m_watch->readEvents())
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT coveredChanged(m_watch->fullyObscured()); }, Qt::QueuedConnection);
}

WindowCoverWatch::~WindowCoverWatch() = default;

bool WindowCoverWatch::isCovered() const
{
    return m_watch->fullyObscured();
}

} // namespace bruneld
