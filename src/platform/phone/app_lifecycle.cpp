/*
 * Turns Qt's application state changes into AppLifecycleState values and passes them to registered
 * listeners. The constructor hooks the application's signal, each change goes through fromQt, and
 * a mapped result reaches m_listeners on the thread that emitted the signal. The destructor
 * unhooks the signal again.
 */
#include "platform/phone/app_lifecycle.h"

#include <QGuiApplication>
#include <QObject>

#include <optional>

namespace bruneld {

namespace {

// A value outside the four listed states gives nullopt, and the caller then notifies nobody. No Qt
// state maps to detached.
std::optional<AppLifecycleState> fromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    }
    return std::nullopt;
}

} // namespace

std::string_view name(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        return "resumed";
    case AppLifecycleState::inactive:
        return "inactive";
    case AppLifecycleState::hidden:
        return "hidden";
    case AppLifecycleState::paused:
        return "paused";
    case AppLifecycleState::detached:
        return "detached";
    }
    return "resumed";
}

// Holds the connection so that the destructor can end it: the connected lambda captures `this` and
// has no context object whose destruction would break the link.
struct QtAppLifecycle::Watch
{
    QMetaObject::Connection connection;
};

QtAppLifecycle::QtAppLifecycle() : m_watch(std::make_unique<Watch>())
{
    // Without a QGuiApplication the connection stays empty: listeners can still register, but no
    // state reaches them.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_watch->connection = QObject::connect(application, &QGuiApplication::applicationStateChanged,
                                               [this](Qt::ApplicationState state) {
                                                   if (const auto mapped = fromQt(state))
                                                       m_listeners.notify(*mapped);
                                               });
}

QtAppLifecycle::~QtAppLifecycle()
{
    QObject::disconnect(m_watch->connection);
}

std::unique_ptr<ListenerToken> QtAppLifecycle::listen(Listener listener)
{
    return m_listeners.add(std::move(listener));
}

} // namespace bruneld
