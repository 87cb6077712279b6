#include "runner/runner_main.h"

#include "main.h"
#include "platform/runner_process.h"
#include "runner/runner_tray.h"
#include "runner/runner_window.h"
#include "shared/timer_source.h"

#include <QApplication>
#include <QIcon>

namespace bruneld {

int runnerMain(int argc, char **argv, const AppDeviceFactories &devices)
{
    attachParentConsole();
    // Before the application object, which uses COM itself.
    const ComApartment apartment;
    return appMain(
        argc, argv,
        [](PlatformRole role) -> std::unique_ptr<AppFrame> {
            const QIcon icon(QStringLiteral(":/runner/bruneld.png"));
            QApplication::setWindowIcon(icon);
            // The phone role has no icon: it closes like any window.
            auto tray = role == PlatformRole::desktopHost ? createSystemRunnerTray() : nullptr;
            return std::make_unique<RunnerWindow>(std::move(tray), TimerSource::system(), icon);
        },
        devices);
}

} // namespace bruneld
