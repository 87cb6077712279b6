#include "features/host/presentation/host_home_screen.h"

#include "app/app_strings.h"
#include "app/rich_backdrop.h"
#include "features/host/presentation/deck/desktop_fullscreen_view.h"
#include "features/host/presentation/pairing/approval_dialog.h"
#include "features/host/presentation/pairing/pairing_tab.h"
#include "features/host/presentation/profiles/profiles_tab.h"
#include "features/host/presentation/settings/settings_tab.h"
#include "features/host/presentation/window/after_frame.h"
#include "features/host/presentation/window/host_file_dialogs.h"
#include "features/host/presentation/window/host_tab_bar.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/presentation/window/modal_card.h"
#include "features/host/presentation/window/save_failure_text.h"
#include "features/host/presentation/window/widget_task.h"
#include "features/host/view_models/host_frame_layout.h"
#include "features/host/view_models/profiles_folder_notice_text.h"
#include "platform/url_opener.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "state/state_views.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

const BackdropColors kFrameColors{QColor(0xEA, 0xF7, 0xF8), QColor(0xF7, 0xFB, 0xFE), QColor(0xE8, 0xED, 0xF7)};
constexpr double kSwipeMinDistance = 24.0;

} // namespace

// Lays out the tab bar and the tab content by the frame's size rules.
class HostHomeScreen::Frame final : public QWidget
{
public:
    Frame(HostHomeScreen &screen, QWidget *parent) : QWidget(parent), m_screen(screen) {}

protected:
    void resizeEvent(QResizeEvent *) override { m_screen.layoutFrame(); }

private:
    HostHomeScreen &m_screen;
};

HostHomeScreen::HostHomeScreen(AppStateScope &scope, QWidget *parent) : HostHomeScreen(scope, {}, parent) {}

HostHomeScreen::HostHomeScreen(AppStateScope &scope, HostWindowServices services, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_fileDialogs(services.fileDialogs ? *services.fileDialogs : HostFileDialogs::system())
    , m_urls(services.urls ? *services.urls : UrlOpener::system())
{
    setObjectName(QStringLiteral("hostHomeScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backdrop = new RichBackdrop(this, kFrameColors, &scope.timers());
    outer->addWidget(m_backdrop);
    m_frame = new Frame(*this, nullptr);
    m_backdrop->setContent(m_frame);
    m_tabBar = new HostTabBar(m_frame);
    m_tabHost = new QWidget(m_frame);
    m_tabHost->setObjectName(QStringLiteral("hostTabContent"));
    connect(m_tabBar, &HostTabBar::tabChosen, this, &HostHomeScreen::setCurrentTab);
    qApp->installEventFilter(this);

    connect(&m_scope, &AppStateScope::refresh, this, &HostHomeScreen::refresh);
    refresh();
}

HostHomeScreen::~HostHomeScreen()
{
    qApp->removeEventFilter(this);
    // The approval card lives on the window, which may outlive this screen.
    if (m_approvalCard)
        m_approvalCard->deleteLater();
}

void HostHomeScreen::refresh()
{
    const AppStrings strings = AppStrings::of(m_scope);
    const UiSettingsState *settings = m_scope.settings();
    showBody(settings && settings->desktopFullscreen());
    m_tabBar->setLabels({strings.t(QStringLiteral("Pairing"), QStringLiteral("ペアリング")),
                         strings.t(QStringLiteral("Profiles"), QStringLiteral("プロファイル")),
                         strings.t(QStringLiteral("Settings"), QStringLiteral("設定"))});
    maybeOpenProfilesTab();
    followPendingDevice();
    if (m_approvalDialog)
        m_approvalDialog->setTexts(strings);
    if (m_fullscreen)
        m_fullscreen->refreshTexts();
    const HostReading *host = m_scope.hostReading();
    showTabView(host ? host->toSnapshot() : HostDashboardSnapshot{});
    showSaveError();
    showProfilesFolderNotice();
}

void HostHomeScreen::showBody(bool fullscreen)
{
    if (fullscreen == (m_fullscreen != nullptr))
        return;
    if (fullscreen) {
        m_fullscreen = new DesktopFullscreenView(m_scope, this);
        layout()->addWidget(m_fullscreen);
        m_backdrop->hide();
        // The deck replaces the tabs: the shown tab ends with them.
        closeTabView();
        m_shownTab = -1;
    } else {
        delete m_fullscreen;
        m_fullscreen = nullptr;
        m_backdrop->show();
    }
}

void HostHomeScreen::setCurrentTab(int index)
{
    if (index < 0 || index >= HostTabBar::tabCount || index == m_currentTab)
        return;
    m_currentTab = index;
    m_tabBar->setCurrent(index);
    const HostReading *host = m_scope.hostReading();
    showTabView(host ? host->toSnapshot() : HostDashboardSnapshot{});
}

void HostHomeScreen::closeTabView()
{
    // A tab keeps no state once left, but for the profile the Profiles tab showed: the next visit
    // shows it again, if the host still has it.
    if (auto *left = qobject_cast<ProfilesTab *>(m_tabView))
        m_profileShown = left->selectedProfileId();
    // The frame is the tab itself or the scroll area around it.
    delete m_tabFrame;
    m_tabFrame = nullptr;
    m_tabView = nullptr;
}

void HostHomeScreen::showTabView(const HostDashboardSnapshot &snapshot)
{
    if (m_fullscreen)
        return;
    if (m_shownTab != m_currentTab) {
        closeTabView();
        switch (m_currentTab) {
        case pairingTab:
            m_tabView = new PairingTab(m_scope, m_tabHost);
            break;
        case settingsTab:
            m_tabView = new SettingsTab(m_scope, m_fileDialogs, m_urls, m_tabHost);
            break;
        default: {
            auto *profiles = new ProfilesTab(m_scope, m_tabHost);
            profiles->setFileDialogs(m_fileDialogs);
            // The profile the last visit showed, else the one last chosen in an earlier run.
            std::optional<std::string> wanted = m_profileShown;
            if (!wanted && m_scope.settings() && !m_scope.settings()->hostSelectedProfileId().empty())
                wanted = m_scope.settings()->hostSelectedProfileId();
            const bool known = wanted
                               && std::any_of(snapshot.profiles.begin(), snapshot.profiles.end(),
                                              [&](const auto &preview) { return preview.id == *wanted; });
            if (known)
                profiles->showProfile(*wanted);
            m_tabView = profiles;
            break;
        }
        }
        m_shownTab = m_currentTab;
        m_tabFrame = m_tabView;
        if (m_currentTab != settingsTab) {
            // A window too low for the tab scrolls it (Settings scrolls by itself); the tab is
            // always as wide as the window allows, its minimum width does not count.
            auto *scroll = new QScrollArea(m_tabHost);
            scroll->setObjectName(QStringLiteral("hostTabScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidgetResizable(true);
            // No fill of its own, and no style sheet: one would paint its transparent background
            // wherever the backdrop's frames reach under the tab.
            scroll->setAutoFillBackground(false);
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setWidget(m_tabView);
            m_tabView->setAutoFillBackground(false);
            m_tabView->setMinimumWidth(1);
            m_tabFrame = scroll;
        }
        m_tabFrame->setGeometry(m_tabHost->rect());
        m_tabFrame->show();
    }
    if (auto *pairing = qobject_cast<PairingTab *>(m_tabView))
        pairing->showSnapshot(snapshot);
    else if (auto *settings = qobject_cast<SettingsTab *>(m_tabView))
        settings->showSnapshot(snapshot);
    else if (auto *profiles = qobject_cast<ProfilesTab *>(m_tabView))
        profiles->showSnapshot(snapshot);
}

void HostHomeScreen::layoutFrame()
{
    const HostFrameLayout frame = hostFrameLayout(m_frame->width(), m_frame->height());
    m_tabBar->setShowsIcons(frame.showsIcons);
    const QRect area = m_frame->rect().adjusted(frame.margin, frame.margin, -frame.margin, -frame.margin);
    m_tabBar->setGeometry(area.left(), area.top(), area.width(), HostTabBar::barHeight);
    const int top = area.top() + HostTabBar::barHeight + frame.gap;
    m_tabHost->setGeometry(area.left(), top, area.width(), std::max(0, area.bottom() + 1 - top));
    if (m_tabFrame)
        m_tabFrame->setGeometry(m_tabHost->rect());
}

void HostHomeScreen::maybeOpenProfilesTab()
{
    const HostReading *host = m_scope.hostReading();
    if (m_profilesTabOpened || !host)
        return;
    const auto devices = host->devices();
    if (std::none_of(devices.begin(), devices.end(),
                     [](const Device &device) { return device.trustLevel == TrustLevel::trusted; }))
        return;
    m_profilesTabOpened = true;
    afterFrame(this, [this] { setCurrentTab(profilesTab); });
}

void HostHomeScreen::followPendingDevice()
{
    const HostReading *host = m_scope.hostReading();
    const ApprovalStep step = m_approval.refresh(host ? host->pendingRequest() : std::nullopt, m_scope.timers().now());
    if (step.kind != ApprovalStep::Kind::none)
        afterFrame(this, [this] { syncApprovalCard(); });
}

// Makes the card match the tracker: a deferred open or close may have been overtaken by later
// refreshes, so the card follows what the tracker says now.
void HostHomeScreen::syncApprovalCard()
{
    if (!m_approval.isDialogOpen()) {
        m_armTimer.reset();
        // Exactly the approval card: a menu, a file dialog or another card above it stays.
        if (m_approvalCard)
            m_approvalCard->finish();
        return;
    }
    const TimePoint now = m_scope.timers().now();
    const bool armed = m_approval.isArmed(now);
    if (!m_approvalCard) {
        auto *dialog = new ApprovalDialog;
        dialog->setTexts(AppStrings::of(m_scope));
        // Disarmed before it opens, so the card gives the focus to no button.
        dialog->setDevice(m_approval.shownView());
        dialog->setArmed(armed);
        connect(dialog, &ApprovalDialog::approveClicked, this, [this] { answerApproval(true); });
        connect(dialog, &ApprovalDialog::rejectClicked, this, [this] { answerApproval(false); });
        m_approvalDialog = dialog;
        m_approvalCard = ModalCard::open(this, dialog,
                                         {.dismissable = false,
                                          .maxWidth = 420,
                                          .cornerRadius = 28,
                                          .objectName = QStringLiteral("approvalDialog")});
        ModalCard *card = m_approvalCard;
        connect(card, &ModalCard::finished, this, [this, card] {
            if (card == m_approvalCard) {
                m_approvalCard = nullptr;
                m_approval.dialogClosed();
            }
        });
    }
    // Exactly the request the tracker holds a click for.
    m_approvalDialog->setDevice(m_approval.shownView());
    m_approvalDialog->setArmed(armed);
    m_armTimer.reset();
    if (!armed)
        m_armTimer = m_scope.timers().singleShot(
            std::chrono::ceil<std::chrono::milliseconds>(m_approval.armedAt() - now), [this] { syncApprovalCard(); });
}

void HostHomeScreen::answerApproval(bool approve)
{
    const HostReading *reading = m_scope.hostReading();
    const ApprovalStep step =
        m_approval.click(reading ? reading->pendingRequest() : std::nullopt, m_scope.timers().now());
    if (step.kind != ApprovalStep::Kind::answer) {
        syncApprovalCard();
        return;
    }
    if (HostDeviceControl *host = m_scope.hostDevices()) {
        if (approve)
            startForWidget(this, host->approvePendingRequest(step.request), m_scope.timers());
        else
            host->rejectPendingRequest(step.request);
    }
    if (m_approvalCard)
        m_approvalCard->finish();
}

void HostHomeScreen::showSaveError()
{
    const HostReading *host = m_scope.hostReading();
    const std::string error = host ? host->lastSaveError() : std::string();
    if (error == m_shownSaveError)
        return;
    m_shownSaveError = error;
    // The store's text is in the log; the bar says what it means and stays until it is saved.
    syncSaveFailureBar(this, m_scope);
}

void HostHomeScreen::showProfilesFolderNotice()
{
    const HostReading *host = m_scope.hostReading();
    if (!host || !host->profilesFolderNotice() || host->profilesFolderNotice()->sequence == m_shownFolderNotice)
        return;
    m_shownFolderNotice = host->profilesFolderNotice()->sequence;
    // A lasting save failure stays: it matters more than a file left out, which the log names too.
    if (host->saveProblem())
        return;
    MessageBar::show(this, profilesFolderNoticeText(*host->profilesFolderNotice(), AppStrings::of(m_scope)),
                     MessageBar::Kind::failure, m_scope.timers());
}

bool HostHomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_tabView || (m_currentTab != pairingTab && m_currentTab != settingsTab)
        || (widget != m_tabView && !m_tabView->isAncestorOf(widget)))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // An event nobody takes passes every parent on its way up: read it once.
    const std::tuple<int, quint64, QPointF> identity{int(type), mouse->timestamp(), mouse->globalPosition()};
    if (identity == m_lastEvent)
        return false;
    m_lastEvent = identity;
    const QPointF position = mouse->globalPosition();
    // The window system's time of the event: the speed holds when events are handled late.
    const TimePoint time = fromEpochMs(qint64(mouse->timestamp()));
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton) {
            m_swipe.begin(position, time);
            m_swipeStart = position;
        }
        return false;
    }
    if (!m_swipe.isActive())
        return false;
    if (type == QEvent::MouseMove) {
        m_swipe.move(position, time);
        return false;
    }
    const std::optional<double> velocity = m_swipe.end(position, time);
    if (!velocity || std::abs(position.x() - m_swipeStart.x()) < kSwipeMinDistance
        || std::abs(*velocity) <= swipeVelocity)
        return false;
    const int next = m_currentTab + (*velocity < 0 ? 1 : -1);
    afterFrame(this, [this, next] { setCurrentTab(next); });
    return false;
}

} // namespace bruneld
