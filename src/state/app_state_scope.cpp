/*
 * Turns changes of the held state objects into queued refresh signals for the screens, and hands
 * those objects out under their narrower view types. Each connection made by the header's watch
 * template calls schedule, which posts a call back to this object and emits there. Two flags, one
 * for full and one for timer refreshes, link the connections with that posted call and keep
 * further changes from posting again.
 */
#include "state/app_state_scope.h"

#include "platform/phone/phone_services.h"
#include "shared/runtime/timer_source.h"
#include "state/host_state.h"
#include "state/mobile_state.h"
#include "state/settings/ui_settings_state.h"

namespace bruneld {

AppStateScope::AppStateScope(UiSettingsState *settings, QObject *parent)
    : QObject(parent)
    , m_timers(&TimerSource::system())
    , m_phoneServices(&PhoneServices::desktop())
{
    // Not set in the initialiser list: watch returns early for a pointer already held, so the
    // changed signal would then stay unconnected.
    setSettings(settings);
}

AppStateScope::~AppStateScope()
{
    // Leaves the state objects working, with nothing of the scope attached to them.
    QObject::disconnect(m_hostWatch);
    QObject::disconnect(m_mobileWatch);
    QObject::disconnect(m_mobileNowWatch);
    QObject::disconnect(m_settingsWatch);
    QObject::disconnect(m_timerCountWatch);
}

void AppStateScope::setSettings(UiSettingsState *settings)
{
    watch(m_settingsWatch, m_settings, settings, &UiSettingsState::changed);
}

HostState *AppStateScope::host() const
{
    return m_host.data();
}

MobileState *AppStateScope::mobile() const
{
    return m_mobile.data();
}

// The conversion to a view needs the complete state class, so these getters live here and the
// header gets by with forward declarations.
const HostReading *AppStateScope::hostReading() const
{
    return m_host.data();
}

HostDeviceControl *AppStateScope::hostDevices() const
{
    return m_host.data();
}

HostProfileControl *AppStateScope::hostProfiles() const
{
    return m_host.data();
}

HostActionControl *AppStateScope::hostActions() const
{
    return m_host.data();
}

const MobileReading *AppStateScope::mobileReading() const
{
    return m_mobile.data();
}

MobileSessionControl *AppStateScope::mobileSession() const
{
    return m_mobile.data();
}

MobileProfileControl *AppStateScope::mobileProfiles() const
{
    return m_mobile.data();
}

MobileActionControl *AppStateScope::mobileActions() const
{
    return m_mobile.data();
}

MobileUploadControl *AppStateScope::mobileUploads() const
{
    return m_mobile.data();
}

const MobileStorageFacts *AppStateScope::mobileStorage() const
{
    return m_mobile.data();
}

// The flag is captured by reference, so it must be a member of this object and not a local.
void AppStateScope::schedule(bool &pending, bool timersOnly)
{
    if (pending)
        return;
    pending = true;
    // Queued on this object: a scope destroyed before the turn ends delivers nothing.
    QMetaObject::invokeMethod(
        this,
        [this, &pending, timersOnly] {
            // Cleared before emitting, so a change made by a screen while it refreshes posts
            // another turn.
            pending = false;
            if (!timersOnly)
                Q_EMIT refresh();
            else if (!m_refreshPending)
                Q_EMIT timerRefresh(); // a full refresh still to come shows the counts as well
        },
        Qt::QueuedConnection);
}

} // namespace bruneld
