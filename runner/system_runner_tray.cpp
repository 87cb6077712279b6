/*
 * Puts QSystemTrayIcon behind the RunnerTray interface: calls from the window go straight to the
 * icon, and the icon's activation signal comes back as the interface's own. No state is kept
 * beyond the icon itself, so visibility and availability are asked of Qt afresh on each call.
 */
#include "runner/runner_tray.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace bruneld {

namespace {

class SystemRunnerTray final : public RunnerTray
{
public:
    SystemRunnerTray()
    {
        connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                Q_EMIT activated(Activation::click);
                break;
            case QSystemTrayIcon::DoubleClick:
                Q_EMIT activated(Activation::doubleClick);
                break;
            case QSystemTrayIcon::Context:
                Q_EMIT activated(Activation::contextMenu);
                break;
            // Other reasons, such as a middle click, emit nothing, so the window does not react to
            // them.
            default:
                break;
            }
        });
    }

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void show(const QIcon &icon, const QString &toolTip) override
    {
        // The picture is set before the icon is shown; Qt warns about showing one without it.
        m_icon.setIcon(icon);
        m_icon.setToolTip(toolTip);
        m_icon.show();
    }

    void hide() override { m_icon.hide(); }

    // QSystemTrayIcon says visible once asked to show, also with no notification area to show
    // it in.
    bool isVisible() const override { return m_icon.isVisible() && isAvailable(); }

    void showMessage(const QString &title, const QString &text) override
    {
        m_icon.showMessage(title, text, QSystemTrayIcon::Information);
    }

private:
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<RunnerTray> createSystemRunnerTray()
{
    return std::make_unique<SystemRunnerTray>();
}

} // namespace bruneld
