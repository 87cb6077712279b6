#pragma once

// The program's one top-level window. It exists hidden while the start-up runs and is shown
// once the root view is in it. With a notification icon (the host role) closing and minimising
// hide it, and the host goes on serving the phone; only "Exit" in the icon's menu ends the
// program. Without a visible icon nothing could bring a hidden window back, so then closing
// ends the program and minimising is an ordinary minimise. Without a tray at all (the phone
// role) it is a plain window.

#include "main.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QMenu;
class QVBoxLayout;

namespace bruneld {

class RunnerTray;
class TimerHandle;
class TimerSource;

class RunnerWindow final : public QWidget, public AppFrame
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("BRUNELD");
    static inline const QString trayToolTip = QStringLiteral("BRUNELD Host - mobile controls are active");
    static inline const QString balloonText =
        QStringLiteral("The host is still running. Use the tray icon to show or exit.");
    // How often a window hidden to the tray checks that its icon can still be seen.
    static constexpr std::chrono::seconds trayCheckInterval{2};

    // `tray` null: a plain window that closes normally. The icon is put in place here (when a
    // notification area is there), before the start-up.
    explicit RunnerWindow(std::unique_ptr<RunnerTray> tray, TimerSource &timers, QIcon icon = {});
    ~RunnerWindow() override;

    void mount(std::unique_ptr<QWidget> rootView) override;
    bool exitRequested() const override { return m_exiting; }
    void setQuitCheck(std::function<bool()> check) override { m_quitCheck = std::move(check); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTrayIcon();
    // False when no icon can be seen to bring the window back; the window then stays.
    bool hideToTray();
    void restoreFromTray();
    void exitFromTray();
    void checkTrayWhileHidden();
    // The quit check's answer; true while the start-up runs (the start-up ends the run).
    bool mayQuit();

    std::unique_ptr<RunnerTray> m_tray;
    TimerSource &m_timers;
    QIcon m_icon;
    QVBoxLayout *m_layout = nullptr;
    QMenu *m_trayMenu = nullptr;
    std::unique_ptr<TimerHandle> m_trayCheck;
    std::function<bool()> m_quitCheck;
    bool m_mounted = false;
    bool m_exiting = false;
    bool m_applicationQuitting = false;
    bool m_balloonShown = false;
};

} // namespace bruneld
