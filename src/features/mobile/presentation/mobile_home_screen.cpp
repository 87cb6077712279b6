/*
 * Builds the phone's screen and keeps it in step with the app state. A change of tab and a refresh
 * of the scope both end in refresh, which takes one snapshot and hands it to the status tracker
 * and the tabs. Ended sessions, finished timers and storage failures are told on a second path,
 * which compares sequence numbers with the last ones seen so that none is told twice. Dialogs and
 * these notices are posted through afterFrame and run after the current handler. Lifecycle events
 * start or drop the countdown to a background disconnect.
 */
#include "features/mobile/presentation/mobile_home_screen.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/mobile/presentation/deck/controller_tab.h"
#include "features/mobile/presentation/mobile_deck_navigation.h"
#include "features/mobile/presentation/pair_view.h"
#include "features/mobile/presentation/sensor_wrapper.h"
#include "features/mobile/presentation/settings/mobile_settings_tab.h"
#include "features/mobile/presentation/waiting_approval_dialog.h"
#include "features/mobile/presentation/widgets/phone_message_bar.h"
#include "platform/phone/phone_services.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"
#include "state/settings/ui_settings_state.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace bruneld {

namespace {

BackdropColors phoneBackdropColors()
{
    return {QColor::fromRgba(0xFFEAF7F8), QColor::fromRgba(0xFFF7FBFE), QColor::fromRgba(0xFFE8EDF7)};
}

} // namespace

MobileHomeScreen::MobileHomeScreen(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("mobileHomeScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *backdrop = new RichBackdrop(nullptr, phoneBackdropColors(), &scope.timers());
    outer->addWidget(new SensorWrapper(scope, backdrop, this));

    auto *frame = new QWidget;
    backdrop->setContent(frame);
    auto *frameLayout = new QVBoxLayout(frame);
    // The desktop has no system insets: the safe area is the whole window.
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    // A plain widget stacking the tabs, not a QStackedWidget: under the app's style sheet a
    // frame asks the style to draw its empty border on every paint, and the backdrop's frames
    // repaint the tabs' margins fifteen times a second.
    auto *tabs = new QWidget(frame);
    m_tabs = new QStackedLayout(tabs);
    m_tabs->setContentsMargins(0, 0, 0, 0);
    m_pairView = new PairView(scope, tabs);
    // The order of the addWidget calls gives the pages their indexes, and refresh passes
    // m_tabIndex straight to setCurrentIndex. It must therefore follow kPairTab, kControllerTab
    // and kSettingsTab, and the order of the bar's buttons as well.
    m_tabs->addWidget(m_pairView);
    ControllerTabHooks hooks{
        .showToast = [this](const QString &text, int width,
                            std::chrono::milliseconds duration) { showToast(text, width, duration); },
        .openPairTab = [this] { selectTab(kPairTab); },
    };
    m_tabs->addWidget(makeControllerTab(scope, hooks, tabs));
    // The hooks are moved from here, so this tab has to be made after the controller tab, which
    // still needs them whole.
    m_settingsTab = new MobileSettingsTab(scope, std::move(hooks), tabs);
    m_tabs->addWidget(m_settingsTab);
    frameLayout->addWidget(tabs, 1);
    m_navigation = new MobileDeckNavigation(scope, frame);
    frameLayout->addWidget(m_navigation);
    connect(m_navigation, &MobileDeckNavigation::chosen, this, &MobileHomeScreen::selectTab);

    // Without a lifecycle service nothing calls handleLifecycle, and no background disconnect
    // takes place.
    if (AppLifecycle *lifecycle = scope.phoneServices().lifecycle)
        m_lifecycle = lifecycle->listen([this](AppLifecycleState state) { handleLifecycle(state); });
    connect(&m_scope, &AppStateScope::refresh, this, &MobileHomeScreen::refresh);
    connect(&m_scope, &AppStateScope::mobileChanged, this, &MobileHomeScreen::handleMobileStateEvent);
    if (UiSettingsState *settings = m_scope.settings())
        connect(settings, &UiSettingsState::saveFailed, this, [this] {
            PhoneMessageBar::show(this, settingsNotSavedText(AppStrings::of(m_scope)), {.error = true},
                                  m_scope.timers());
        });
    refresh();
    // A failure from the start-up, before this screen was there to hear of it.
    tellStorageFailure();
}

// The timer and the lifecycle listener call back into this screen, so both end before its tabs and
// state go. The destructor is defined here because the header only declares the types these
// pointers own.
MobileHomeScreen::~MobileHomeScreen()
{
    m_keepAliveTimer.reset();
    m_lifecycle.reset();
}

// The bar, the tabs' hook and the posted steps all change tabs through here. The index is stored
// first and refresh then moves the page, the bar and the full-screen state to it; an index out of
// range is dropped.
void MobileHomeScreen::selectTab(int index)
{
    if (index < kPairTab || index > kSettingsTab)
        return;
    m_tabIndex = index;
    refresh();
}

// Queues a step for the event loop, so it runs once the caller has returned and not in the middle
// of a refresh. By then the caller's locals are gone and the state may have moved on: a step
// captures what it needs by value and checks again what it depends on.
void MobileHomeScreen::afterFrame(std::function<void()> step)
{
    // Skipped when the screen is gone before the call comes.
    QMetaObject::invokeMethod(
        this,
        [step = std::move(step)] {
            // An exception must not travel through Qt's event delivery, so a failed step ends here
            // as a log line.
            try {
                step();
            } catch (const std::exception &error) {
                logLine("Mobile", std::string("Home screen step failed: ") + error.what());
            }
        },
        Qt::QueuedConnection);
}

void MobileHomeScreen::refresh()
{
    followMobileState();
    const MobileReading *mobile = m_scope.mobileReading();
    // With no phone state the tabs still get a snapshot, a default one, so they need no case of
    // their own for it.
    const MobileDashboardSnapshot snapshot = mobile ? mobile->toSnapshot() : MobileDashboardSnapshot{};
    const HomeFrameSteps steps = m_statusTracker.observe(snapshot.status, m_tabIndex);
    if (steps.selectController)
        afterFrame([this] {
            // Asked again because the step runs later: a user who has gone to another tab in the
            // meantime is not pulled away from it.
            if (m_tabIndex == kPairTab)
                selectTab(kControllerTab);
        });
    if (steps.openApprovalDialog)
        afterFrame([this] {
            // The QPointer turns null when the closed dialog is deleted, so a pointer still set
            // means a dialog is still there and a second one would lie over it.
            if (m_approvalDialog)
                return;
            auto *dialog = new WaitingApprovalDialog(m_scope, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            m_approvalDialog = dialog;
            dialog->open();
        });
    if (steps.closeApprovalDialog)
        afterFrame([this] {
            // Exactly the dialog this screen opened; Cancel may have closed it already.
            if (m_approvalDialog)
                m_approvalDialog->close();
        });

    if (m_tabs->currentIndex() != m_tabIndex)
        m_tabs->setCurrentIndex(m_tabIndex);
    m_pairView->setSnapshot(snapshot);
    m_settingsTab->setShown(m_tabIndex == kSettingsTab);
    m_settingsTab->setSnapshot(snapshot);
    const UiSettingsState *settings = m_scope.settings();
    // Without settings the preference counts as off.
    const bool fullScreen = isFullScreenFrame(m_tabIndex, settings && settings->mobileControllerFullscreen());
    m_navigation->setVisible(!fullScreen);
    m_navigation->setSelected(m_tabIndex);
    m_navigation->refresh();
}

// Takes the sequences of a newly seen phone state as the starting point. If its last session end
// is number 5, that one is passed over and number 6 is told. A state with no notices starts at 0.
// The storage sequence is left alone, as it belongs to the storage facts and not to this object.
void MobileHomeScreen::followMobileState()
{
    const MobileReading *mobile = m_scope.mobileReading();
    if (mobile == m_observedMobile)
        return;
    m_observedMobile = mobile;
    m_lastSessionEndSequence = mobile && mobile->lastSessionEnd() ? mobile->lastSessionEnd()->sequence : 0;
    // A completion from before the screen appeared is not announced.
    m_lastTimerSequence = mobile && mobile->lastTimerCompletion() ? mobile->lastTimerCompletion()->sequence : 0;
}

void MobileHomeScreen::tellStorageFailure()
{
    const MobileStorageFacts *storage = m_scope.mobileStorage();
    if (!storage || !storage->lastStorageFailure() || storage->lastStorageFailure()->sequence == m_lastStorageSequence)
        return;
    const StorageFailureNotice notice = *storage->lastStorageFailure();
    // Recorded before the step is posted: another event arriving before the step runs would
    // otherwise post the same notice again. The notice is a copy, so the step does not depend on
    // the storage facts staying as they are.
    m_lastStorageSequence = notice.sequence;
    afterFrame([this, notice] {
        PhoneMessageBar::show(this, storageFailureText(notice.kind, AppStrings::of(m_scope)),
                              {.duration = storageMessageDuration, .error = true}, m_scope.timers());
    });
}

// followMobileState comes first, so that m_observedMobile is the scope's present state and the
// sequences compared below belong to it.
void MobileHomeScreen::handleMobileStateEvent()
{
    followMobileState();
    tellStorageFailure();
    const MobileReading *mobile = m_observedMobile;
    // An end reported while the status is not yet disconnected is not recorded as seen, so a later
    // event finds it again and tells it then.
    if (mobile && mobile->lastSessionEnd() && mobile->lastSessionEnd()->sequence != m_lastSessionEndSequence
        && mobile->status() == ConnectionStatus::disconnected) {
        // Told once the session has ended, so the screen shows the state it names.
        const SessionEndNotice notice = *mobile->lastSessionEnd();
        m_lastSessionEndSequence = notice.sequence;
        afterFrame([this, notice] {
            if (isPairTabNotice(notice.reason)) {
                // An attempt that ended is back where it started, with its error line.
                m_pairView->showError(notice);
                selectTab(kPairTab);
                return;
            }
            PhoneMessageBar::show(this, sessionEndText(notice, AppStrings::of(m_scope)),
                                  {.duration = sessionEndMessageDuration, .error = true}, m_scope.timers());
        });
    }
    // Reached after a session end too, so one event can announce both.
    if (!mobile || !mobile->lastTimerCompletion() || mobile->lastTimerCompletion()->sequence == m_lastTimerSequence)
        return;
    const TimerCompletionNotification completion = *mobile->lastTimerCompletion();
    m_lastTimerSequence = completion.sequence;
    afterFrame([this, completion] {
        const PhoneServices &services = m_scope.phoneServices();
        if (services.sounds) {
            services.sounds->alert();
            services.sounds->click();
        }
        if (services.haptics)
            services.haptics->heavyImpact();
        // A finished timer takes the place of the message now showing; the other notices are shown
        // without removing one.
        PhoneMessageBar::removeCurrent(this);
        PhoneMessageBar::show(this, timerFinishedText(completion.label, AppStrings::of(m_scope)),
                              {.duration = timerMessageDuration}, m_scope.timers());
    });
}

void MobileHomeScreen::handleLifecycle(AppLifecycleState state)
{
    const MobileReading *mobile = m_scope.mobileReading();
    switch (state) {
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden: {
        // Paused and hidden may follow one another. Each drops the running countdown and starts a
        // new one, so the minutes count from the latest of them.
        m_keepAliveTimer.reset();
        const std::int64_t minutes = m_scope.settings() ? m_scope.settings()->backgroundKeepAliveMinutes() : 0;
        if (minutes > 0) {
            // With a setting of 10 this fires once after ten minutes. The status is read again at
            // that moment, since the session may have ended by itself.
            m_keepAliveTimer = m_scope.timers().singleShot(std::chrono::minutes(minutes), [this, minutes] {
                const MobileReading *current = m_scope.mobileReading();
                if (!current || current->status() == ConnectionStatus::disconnected)
                    return;
                logLine("Mobile",
                        "Background keep-alive expired (" + std::to_string(minutes) + " min) — disconnecting");
                startDetached(m_scope.mobileSession()->disconnect(), "Mobile");
            });
            logLine("Mobile", "App paused — will disconnect in " + std::to_string(minutes) + " min");
        } else if (mobile && mobile->status() != ConnectionStatus::disconnected) {
            // A setting of 0, or no settings at all, means no keep-alive: a session that is not
            // already disconnected is ended at once.
            startDetached(m_scope.mobileSession()->disconnect(), "Mobile");
        }
        break;
    }
    case AppLifecycleState::resumed:
        // The check matters for the log line: a countdown that has already fired has nothing left
        // to cancel, and its handle is just dropped.
        if (m_keepAliveTimer && m_keepAliveTimer->isActive()) {
            m_keepAliveTimer->cancel();
            logLine("Mobile", "App resumed — cancelled background disconnect");
        }
        m_keepAliveTimer.reset();
        break;
    case AppLifecycleState::inactive:
    case AppLifecycleState::detached:
        break;
    }
}

void MobileHomeScreen::showToast(const QString &text, int width, std::chrono::milliseconds duration)
{
    PhoneMessageOptions options{.duration = duration};
    // A width of 0 or less leaves the message bar's own default in place.
    if (width > 0)
        options.width = width;
    PhoneMessageBar::show(this, text, options, m_scope.timers());
}

} // namespace bruneld
