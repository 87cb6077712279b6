#include "runner/runner_window.h"

#include "app/rich_backdrop.h"
#include "platform/runner/title_bar_theme.h"
#include "platform/runner/window_background.h"
#include "runner/runner_tray.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QVBoxLayout>

namespace bruneld {

RunnerWindow::RunnerWindow(std::unique_ptr<RunnerTray> tray, TimerSource &timers, QIcon icon)
    : m_tray(std::move(tray))
    , m_timers(timers)
    , m_icon(std::move(icon))
{
    setObjectName(QStringLiteral("runnerWindow"));
    setAccessibleName(title);
    setWindowTitle(title);
    setWindowIcon(m_icon);
    move(10, 10);
    resize(1280, 720);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    applyTitleBarTheme(std::uintptr_t(winId()));
    // Mapped, the window shows this colour until its first frame is on the screen: the
    // backdrop's, not an unpainted black area.
    setWindowBackground(std::uintptr_t(winId()), defaultBackdropColors()[1].rgb() & 0xFFFFFFu);
    if (!m_tray)
        return;

    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
    m_trayMenu->setAccessibleName(title);
    QAction *showAction = m_trayMenu->addAction(QStringLiteral("Show BRUNELD"), this, &RunnerWindow::restoreFromTray);
    showAction->setObjectName(QStringLiteral("trayShow"));
    m_trayMenu->addSeparator();
    QAction *exitAction = m_trayMenu->addAction(QStringLiteral("Exit"), this, &RunnerWindow::exitFromTray);
    exitAction->setObjectName(QStringLiteral("trayExit"));
    connect(m_tray.get(), &RunnerTray::activated, this, [this](RunnerTray::Activation activation) {
        if (activation == RunnerTray::Activation::contextMenu)
            m_trayMenu->popup(QCursor::pos());
        else
            restoreFromTray();
    });
    // Quitting the application (the session ends) closes its windows first: those closes must
    // not turn into hiding, or they would cancel the quit.
    QCoreApplication::instance()->installEventFilter(this);
    // Only this window ends the run, and it says when; a dialog closed while it is hidden must not.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    showTrayIcon();
}

RunnerWindow::~RunnerWindow()
{
    if (m_tray)
        m_tray->hide();
}

void RunnerWindow::mount(std::unique_ptr<QWidget> rootView)
{
    m_layout->addWidget(rootView.release());
    m_mounted = true;
    if (m_exiting)
        return;
    // The first frame is drawn before the window is mapped: its layout, glyphs and kept pictures
    // are made now, not while the window shows an unpainted area, so its first paint is quick.
    m_layout->activate();
    (void)grab();
    show();
}

void RunnerWindow::showTrayIcon()
{
    if (m_tray && !m_tray->isVisible() && m_tray->isAvailable())
        m_tray->show(m_icon, trayToolTip);
}

bool RunnerWindow::hideToTray()
{
    if (!m_tray || m_exiting || m_applicationQuitting)
        return false;
    // A notification area may have appeared since the last try.
    showTrayIcon();
    if (!m_tray->isVisible())
        return false;
    hide();
    if (!m_balloonShown) {
        m_balloonShown = true;
        m_tray->showMessage(title, balloonText);
    }
    m_trayCheck = m_timers.periodic(trayCheckInterval, [this] { checkTrayWhileHidden(); });
    return true;
}

// The notification area can go (its program ended) while the window is hidden: the window comes
// back rather than stay out of reach.
void RunnerWindow::checkTrayWhileHidden()
{
    showTrayIcon();
    if (m_tray->isVisible())
        return;
    logLine("App", "Notification area gone; showing the window again");
    // Not from inside the check's own timer, which restoring stops.
    QMetaObject::invokeMethod(this, &RunnerWindow::restoreFromTray, Qt::QueuedConnection);
}

void RunnerWindow::restoreFromTray()
{
    m_trayCheck.reset();
    // Un-minimised, but a maximised or full-screen window stays so.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void RunnerWindow::exitFromTray()
{
    m_exiting = true;
    m_trayCheck.reset();
    m_tray->hide();
    hide();
    logLine("App", "Exit from the notification icon");
    if (!mayQuit()) {
        // Kept running: back as it was before Exit.
        m_exiting = false;
        showTrayIcon();
        restoreFromTray();
        return;
    }
    // While the start-up still runs, leaving the event loops would abandon it half way: the
    // start-up ends the run as soon as it returns.
    if (m_mounted)
        QCoreApplication::exit(0);
}

bool RunnerWindow::mayQuit()
{
    return !m_mounted || !m_quitCheck || m_quitCheck();
}

void RunnerWindow::closeEvent(QCloseEvent *event)
{
    if (hideToTray()) {
        event->ignore();
        return;
    }
    // The host without an icon to come back from ends here, unless its changes keep it.
    if (m_tray && !m_exiting && !m_applicationQuitting && !mayQuit()) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_tray || m_exiting)
        return;
    // The host without an icon to come back from: closing ends the program.
    m_exiting = true;
    m_trayCheck.reset();
    m_tray->hide();
    if (m_mounted)
        QCoreApplication::exit(0);
}

void RunnerWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_tray || !isMinimized() || !isVisible())
        return;
    // Hidden once the platform has finished minimising; hiding from inside its state change
    // leaves some window managers with a stale taskbar entry.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isMinimized() && isVisible())
                hideToTray();
        },
        Qt::QueuedConnection);
}

bool RunnerWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType == "windows_generic_MSG" && isTitleBarThemeChange(message))
        applyTitleBarTheme(std::uintptr_t(winId()));
    return QWidget::nativeEvent(eventType, message, result);
}

bool RunnerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        m_applicationQuitting = true;
    return QWidget::eventFilter(watched, event);
}

} // namespace bruneld
