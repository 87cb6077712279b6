#include "runner/runner_main.h"

#include "main.h"
#include "platform/runner/runner_process.h"
#include "runner/runner_tray.h"
#include "runner/runner_window.h"
#include "shared/runtime/timer_source.h"

#include <QApplication>
#include <QIcon>

// The icon's resource sits in this static library with nothing referring to it: without this
// call the linker leaves it out, and the window and notification icons come out blank.
static void initRunnerResources()
{
    Q_INIT_RESOURCE(runner);
}

namespace bruneld {

int runnerMain(int argc, char **argv, const AppDeviceFactories &devices)
{
    attachParentConsole();
    // Before the application object, which uses COM itself.
    const ComApartment apartment;
    return appMain(
        argc, argv,
        [](PlatformRole role) -> std::unique_ptr<AppFrame> {
            initRunnerResources();
            const QIcon icon(QStringLiteral(":/runner/bruneld.png"));
            QApplication::setWindowIcon(icon);
            // The phone role has no icon: it closes like any window.
            auto tray = role == PlatformRole::desktopHost ? createSystemRunnerTray() : nullptr;
            return std::make_unique<RunnerWindow>(std::move(tray), TimerSource::system(), icon);
        },
        devices);
}

} // namespace bruneld
