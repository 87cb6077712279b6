#pragma once

// The host role's home screen, the frame of the host window: a dark tab bar over the Pairing,
// Profiles and Settings tabs on the animated backdrop, or the full-window deck while that
// setting is on. Whatever is shown, it asks the user about a phone waiting for approval, and it
// moves to Profiles once, the first time any device is trusted.
//
// Only the shown tab exists: it is made when shown and deleted when left, and each refresh of
// the scope hands it one fresh snapshot, which it shows by updating its widgets in place.

#include "features/host/presentation/pairing/approval_dialog.h"
#include "features/host/presentation/window/modal_card.h"
#include "features/host/presentation/window/swipe_drag.h"
#include "features/host/view_models/approval_tracker.h"
#include "shared/payloads/dashboard_records.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace bruneld {

class AppStateScope;
class ApprovalDialog;
class DesktopFullscreenView;
class HostFileDialogs;
class HostTabBar;
class ModalCard;
class RichBackdrop;
class TimerHandle;
class UrlOpener;

// The window's ways out to the system; null members mean the real ones.
struct HostWindowServices
{
    HostFileDialogs *fileDialogs = nullptr;
    UrlOpener *urls = nullptr;
};

class HostHomeScreen final : public QWidget
{
    Q_OBJECT

public:
    enum Tab { pairingTab = 0, profilesTab = 1, settingsTab = 2 };

    explicit HostHomeScreen(AppStateScope &scope, QWidget *parent = nullptr);
    HostHomeScreen(AppStateScope &scope, HostWindowServices services, QWidget *parent = nullptr);
    ~HostHomeScreen() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Faster than this, a horizontal drag over the Pairing or Settings content turns the page.
    static constexpr double swipeVelocity = 280.0; // logical px per second

    class Frame;

    void setCurrentTab(int index);
    void refresh();
    void showBody(bool fullscreen);
    void showTabView(const HostDashboardSnapshot &snapshot);
    void closeTabView();
    void maybeOpenProfilesTab();
    void followPendingDevice();
    void syncApprovalCard();
    void answerApproval(bool approve);
    void showSaveError();
    // Once per notice: the files of the Profiles folder left out and why.
    void showProfilesFolderNotice();
    void layoutFrame();

    AppStateScope &m_scope;
    HostFileDialogs &m_fileDialogs;
    UrlOpener &m_urls;
    RichBackdrop *m_backdrop = nullptr;
    Frame *m_frame = nullptr;
    HostTabBar *m_tabBar = nullptr;
    QWidget *m_tabHost = nullptr;
    QWidget *m_tabFrame = nullptr; // the tab view, or the scroll area holding it
    QWidget *m_tabView = nullptr;
    DesktopFullscreenView *m_fullscreen = nullptr;
    int m_currentTab = pairingTab;
    int m_shownTab = -1;
    // The profile the Profiles tab showed when it was left.
    std::optional<std::string> m_profileShown;
    bool m_profilesTabOpened = false;

    ApprovalTracker m_approval;
    QPointer<ModalCard> m_approvalCard;
    QPointer<ApprovalDialog> m_approvalDialog;
    // Arms the card's buttons once the request it shows has been on screen long enough.
    std::unique_ptr<TimerHandle> m_armTimer;
    std::string m_shownSaveError;
    std::int64_t m_shownFolderNotice = 0;

    // The drag over the tab content that may turn the page.
    SwipeDrag m_swipe;
    QPointF m_swipeStart;
    std::tuple<int, quint64, QPointF> m_lastEvent{};
};

} // namespace bruneld
