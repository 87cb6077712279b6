/*
 * Asks the secret service over the session bus for its default collection's Locked property, and
 * turns every way of not getting an answer into false, so true is the keyring's own word.
 */
#include "infrastructure/credentials/keyring_lock.h"

#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <memory>

namespace bruneld {

QCoro::Task<bool> defaultKeyringLocked(std::chrono::milliseconds timeout)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Never starts a service that is not running: a missing keyring is not a locked one.
    call.setAutoStartService(false);
    // The coroutine owns the watcher, so giving up after the timeout destroys it and a late reply
    // reaches nobody.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, static_cast<int>(timeout.count())));
    if (!watcher->isFinished()) {
        const auto done = co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished, timeout);
        if (!done)
            co_return false;
    }
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    if (reply.isError())
        co_return false;
    // Properties.Get wraps its answer in a variant, so the bool is unwrapped from that; a value
    // that can't convert reads as false.
    co_return reply.value().variant().toBool();
}

} // namespace bruneld
