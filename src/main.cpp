#include "main.h"

#include "app/app_fonts.h"
#include "app/save_on_exit.h"
#include "infrastructure/persistence/host_database.h"
#include "platform/process_host_automation_adapter.h"
#include "root_view/quillet_app.h"
#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/app_state_scope.h"
#include "state/host/profile_folder_sync.h"
#include "state/host/rtc_peer_session.h"
#include "state/host/seed_workspace.h"
#include "state/host_state.h"
#include "state/settings/ui_settings_state.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace bruneld {

namespace {

// What the host role keeps for the whole run; nothing of it is released before the end.
struct HostRun
{
    ProcessHostAutomationAdapter automation;
    HostDatabase database;
    std::unique_ptr<HostState> host; // first to go: it uses the two above
};

// The host start-up, one awaited step after another; any error ends it before the first screen.
QCoro::Task<void> startHost(HostRun &run, UiSettingsState &settings)
{
    HostState::Options options;
    // The real network: LAN candidates and public STUN servers.
    options.makePeerSession = [] { return std::make_unique<RtcPeerSession>(RtcSession::productionOptions()); };
    // Key gaps, focus waits and large profile pushes stay off the GUI thread.
    options.automationOnWorkerThread = true;
    options.profileSyncOnWorkerThread = true;
    run.host = createSeedHostState(TimerSource::system(), run.automation, std::move(options));
    co_await settings.init();
    run.host->setMediaReceiveDirectoryPath(settings.hostMediaReceiveDirectory());
    co_await run.database.open();
    co_await run.host->initPersistence(run.database);
    run.host->startProfileFolderSync(
        ProfileFolderSync::resolveProfilesFolder(QDir::currentPath(), QCoreApplication::applicationDirPath()));
    co_await run.host->startHosting();
}

// QCoro 0.8's waitFor never returns when the awaited task throws (its event loop is left running),
// so a failed start-up would hang: the failure is caught here and handed back instead.
QCoro::Task<void> catchFailure(QCoro::Task<void> task, std::exception_ptr &failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace

int appMain(int argc, char **argv, const AppFrameFactory &makeFrame)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bruneld"));
    loadAppFonts();
    const PlatformRole role = platformRoleFromArguments(QApplication::arguments());
    logLine("App", "Platform role: " + std::string(name(role)) + " (linux)");

    UiSettingsState settings;
    HostRun hostRun;
    AppStateScope scope(&settings);
    // Before the start-up, so its notification icon can end the program while it runs; gone
    // (and its icon with it) before the scope and the state it shows.
    std::unique_ptr<AppFrame> frame = makeFrame ? makeFrame(role) : nullptr;
    try {
        std::exception_ptr failure;
        if (role == PlatformRole::desktopHost)
            QCoro::waitFor(catchFailure(startHost(hostRun, settings), failure));
        else
            QCoro::waitFor(catchFailure(settings.init(), failure));
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        logLine("App", std::string("Start-up failed: ") + error.what());
        return 1;
    } catch (...) {
        logLine("App", "Start-up failed");
        return 1;
    }
    if (frame && frame->exitRequested())
        return 0;
    if (hostRun.host)
        scope.setHost(hostRun.host.get());
    // An edit's save still running when the run ends is waited for (a few seconds at most).
    std::optional<SaveOnExit> saveOnExit;
    if (hostRun.host)
        saveOnExit.emplace(*hostRun.host, TimerSource::system());
    auto window = std::make_unique<QuilletApp>(role, scope);
    if (frame) {
        frame->mount(std::move(window));
    } else {
        window->resize(1280, 800);
        window->show();
    }
    return application.exec();
}

} // namespace bruneld
