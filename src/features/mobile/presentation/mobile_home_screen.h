#pragma once

// The phone role's only screen: the Pair, Controller and Settings tabs over the backdrop, the
// navigation bar, the switch to Controller when a connection completes, the waiting-for-
// approval dialog, finished-timer announcements, the background keep-alive and motion gestures.

#include "features/mobile/view_models/home_frame_model.h"
#include "platform/phone/app_lifecycle.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QStackedLayout;

namespace bruneld {

class AppStateScope;
class ListenerToken;
class MobileDeckNavigation;
class MobileReading;
class PairView;
class MobileSettingsTab;
class TimerHandle;
class WaitingApprovalDialog;

class MobileHomeScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds timerMessageDuration{3};

    explicit MobileHomeScreen(AppStateScope &scope, QWidget *parent = nullptr);
    ~MobileHomeScreen() override;

private:
    static constexpr std::chrono::seconds sessionEndMessageDuration{4};
    // Long enough to read a sentence that says what to do.
    static constexpr std::chrono::seconds storageMessageDuration{8};

    void selectTab(int index);
    void refresh();
    void followMobileState();
    void handleMobileStateEvent();
    void tellStorageFailure();
    void handleLifecycle(AppLifecycleState state);
    void afterFrame(std::function<void()> step);
    void showToast(const QString &text, int width, std::chrono::milliseconds duration);

    AppStateScope &m_scope;
    QStackedLayout *m_tabs = nullptr;
    PairView *m_pairView = nullptr;
    MobileSettingsTab *m_settingsTab = nullptr;
    MobileDeckNavigation *m_navigation = nullptr;
    QPointer<WaitingApprovalDialog> m_approvalDialog;

    int m_tabIndex = kPairTab;
    HomeStatusTracker m_statusTracker;
    // Only compared with the scope's, never read: which phone state the sequences below are of.
    const MobileReading *m_observedMobile = nullptr;
    std::int64_t m_lastTimerSequence = 0;
    std::int64_t m_lastSessionEndSequence = 0;
    std::int64_t m_lastStorageSequence = 0;
    std::unique_ptr<TimerHandle> m_keepAliveTimer;
    std::unique_ptr<ListenerToken> m_lifecycle;
};

} // namespace bruneld
