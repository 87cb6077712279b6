#pragma once

// The context object every screen is handed: it holds the state objects of the run, hands the
// screens their narrow views of them (state/state_views.h for the host, state/mobile_views.h for
// the phone) and tells the screens to refresh after any of them changed, once per event-loop
// turn however many changes came in, so screens update their widgets in place.
//
// Threads: GUI thread only.

#include "shared/scraping/icon_site.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <type_traits>

namespace bruneld {

class HostActionControl;
class HostDeviceControl;
class HostProfileControl;
class HostReading;
class HostState;
class MobileActionControl;
class MobileProfileControl;
class MobileReading;
class MobileSessionControl;
class MobileState;
class MobileStorageFacts;
class MobileUploadControl;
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

    HostState *host() const;
    MobileState *mobile() const;

    // The screens' views of the held state objects; null while none is held (or it is gone).
    const HostReading *hostReading() const;
    HostDeviceControl *hostDevices() const;
    HostProfileControl *hostProfiles() const;
    HostActionControl *hostActions() const;
    const MobileReading *mobileReading() const;
    MobileSessionControl *mobileSession() const;
    MobileProfileControl *mobileProfiles() const;
    MobileActionControl *mobileActions() const;
    MobileUploadControl *mobileUploads() const;
    const MobileStorageFacts *mobileStorage() const;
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
        if (m_host != host) {
            QObject::disconnect(m_timerCountWatch);
            if (host)
                m_timerCountWatch =
                    connect(host, &Host::timerCountChanged, this, [this] { schedule(m_timerRefreshPending, true); });
        }
        watch(m_hostWatch, m_host, host, &Host::changed);
    }
    template <typename Mobile>
    void setMobile(Mobile *mobile)
    {
        static_assert(std::is_same_v<Mobile, MobileState>);
        if (watch(m_mobileWatch, m_mobile, mobile, &Mobile::changed)) {
            QObject::disconnect(m_mobileNowWatch);
            if (mobile)
                m_mobileNowWatch = connect(mobile, &Mobile::changed, this, &AppStateScope::mobileChanged);
        }
    }
    void setSettings(UiSettingsState *settings);

Q_SIGNALS:
    // After any change of a held state object, delivered from the event loop.
    void refresh();
    // After a running timer's count moved and nothing else changed, delivered likewise; a turn
    // that also brings refresh() brings only that. Screens showing timers refresh just those.
    void timerRefresh();
    // Each change of the held phone state as it happens, for a screen that tells of events
    // (a session that ended, a timer that finished) rather than redraws.
    void mobileChanged();

private:
    // False when `next` is the one already held.
    template <typename Held, typename T, typename Signal>
    bool watch(QMetaObject::Connection &connection, Held &held, T *next, Signal changed)
    {
        if (held == next)
            return false;
        QObject::disconnect(connection);
        held = next;
        if (next)
            connection = connect(next, changed, this, [this] { schedule(m_refreshPending, false); });
        return true;
    }
    void schedule(bool &pending, bool timersOnly);

    // Guarded: a screen's late step finds no view rather than a destroyed object.
    QPointer<HostState> m_host;
    QPointer<MobileState> m_mobile;
    UiSettingsState *m_settings = nullptr;
    TimerSource *m_timers;
    PhoneServices *m_phoneServices;
    IconSite m_iconSite = IconSite::standard();
    QMetaObject::Connection m_hostWatch;
    QMetaObject::Connection m_mobileWatch;
    QMetaObject::Connection m_mobileNowWatch;
    QMetaObject::Connection m_settingsWatch;
    QMetaObject::Connection m_timerCountWatch;
    bool m_refreshPending = false;
    bool m_timerRefreshPending = false;
};

} // namespace bruneld
