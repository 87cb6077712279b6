#pragma once

// The context object every screen is handed: it holds the state objects of the run and tells the
// screens to refresh after any of them changed, once per event-loop turn however many changes
// came in, so screens update their widgets in place.

#include "shared/scraping/icon_site.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <type_traits>

namespace bruneld {

class HostState;
class MobileState;
struct PhoneServices;
class TimerSource;
class UiSettingsState;

class AppStateScope final : public QObject
{
    Q_OBJECT

public:
    // The state objects belong to the caller and outlive the scope; it never deletes them.
    explicit AppStateScope(UiSettingsState *settings, QObject *parent = nullptr);
    ~AppStateScope() override;

    HostState *host() const { return m_host; }
    MobileState *mobile() const { return m_mobile; }
    UiSettingsState *settings() const { return m_settings; }
    // The run's timers: every screen timer runs on them, so tests drive screens by hand.
    TimerSource &timers() const { return *m_timers; }
    void setTimers(TimerSource &timers) { m_timers = &timers; }
    // Haptics, sensors, camera and the like; the desktop's do-nothing set unless main or a test
    // puts others in. The host's wheel and stick tiles use its haptics too.
    PhoneServices &phoneServices() const { return *m_phoneServices; }
    void setPhoneServices(PhoneServices &services) { m_phoneServices = &services; }
    // The mono-icon site the icon search talks to: the standard one unless a test points it at
    // a local server.
    const IconSite &iconSite() const { return m_iconSite; }
    void setIconSite(IconSite site) { m_iconSite = std::move(site); }

    // Replacing an object moves the scope's listener from the old one to the new one; giving
    // the one already held moves nothing.
    template <typename Host>
    void setHost(Host *host)
    {
        static_assert(std::is_same_v<Host, HostState>);
        watch(m_hostWatch, m_host, host, &Host::changed);
    }
    template <typename Mobile>
    void setMobile(Mobile *mobile)
    {
        static_assert(std::is_same_v<Mobile, MobileState>);
        watch(m_mobileWatch, m_mobile, mobile, &Mobile::changed);
    }
    void setSettings(UiSettingsState *settings);

Q_SIGNALS:
    // After any change of a held state object, delivered from the event loop.
    void refresh();

private:
    template <typename T, typename Signal>
    void watch(QMetaObject::Connection &connection, T *&held, T *next, Signal changed)
    {
        if (held == next)
            return;
        QObject::disconnect(connection);
        held = next;
        if (next)
            connection = connect(next, changed, this, &AppStateScope::scheduleRefresh);
    }
    void scheduleRefresh();

    HostState *m_host = nullptr;
    MobileState *m_mobile = nullptr;
    UiSettingsState *m_settings = nullptr;
    TimerSource *m_timers;
    PhoneServices *m_phoneServices;
    IconSite m_iconSite = IconSite::standard();
    QMetaObject::Connection m_hostWatch;
    QMetaObject::Connection m_mobileWatch;
    QMetaObject::Connection m_settingsWatch;
    bool m_refreshPending = false;
};

} // namespace bruneld
