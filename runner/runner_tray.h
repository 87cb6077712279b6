#pragma once

// The notification-area icon as the runner's window uses it; tests give the window a recording
// one.

#include <QObject>

#include <memory>

class QIcon;
class QString;

namespace bruneld {

class RunnerTray : public QObject
{
    Q_OBJECT

public:
    enum class Activation { click, doubleClick, contextMenu };

    using QObject::QObject;

    // Whether the desktop has a notification area now; one can appear or go during a run.
    virtual bool isAvailable() const = 0;
    virtual void show(const QIcon &icon, const QString &toolTip) = 0;
    virtual void hide() = 0;
    // Shown, and with a notification area to show it in.
    virtual bool isVisible() const = 0;
    // A balloon with the information icon.
    virtual void showMessage(const QString &title, const QString &text) = 0;

Q_SIGNALS:
    void activated(RunnerTray::Activation activation);
};

// The platform's icon (QSystemTrayIcon). It opens no menu of its own: the window does.
std::unique_ptr<RunnerTray> createSystemRunnerTray();

} // namespace bruneld
