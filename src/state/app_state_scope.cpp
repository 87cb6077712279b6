#include "state/app_state_scope.h"

#include "platform/phone/phone_services.h"
#include "shared/runtime/timer_source.h"
#include "state/settings/ui_settings_state.h"

namespace bruneld {

AppStateScope::AppStateScope(UiSettingsState *settings, QObject *parent)
    : QObject(parent)
    , m_timers(&TimerSource::system())
    , m_phoneServices(&PhoneServices::desktop())
{
    setSettings(settings);
}

AppStateScope::~AppStateScope()
{
    // Leaves the state objects working, with nothing of the scope attached to them.
    QObject::disconnect(m_hostWatch);
    QObject::disconnect(m_mobileWatch);
    QObject::disconnect(m_settingsWatch);
}

void AppStateScope::setSettings(UiSettingsState *settings)
{
    watch(m_settingsWatch, m_settings, settings, &UiSettingsState::changed);
}

void AppStateScope::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Queued on this object: a scope destroyed before the turn ends delivers nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            Q_EMIT refresh();
        },
        Qt::QueuedConnection);
}

} // namespace bruneld
