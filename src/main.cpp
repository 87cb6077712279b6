#include "main.h"

#include "app/app_fonts.h"
#include "app/app_strings.h"
#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/quit_on_signals.h"
#include "app/save_on_exit.h"
#include "infrastructure/credentials/keychain_credential_store.h"
#include "infrastructure/persistence/host_database.h"
#include "infrastructure/persistence/mobile_storage.h"
#include "infrastructure/signaling/tls_identity.h"
#include "platform/host/process_host_automation_adapter.h"
#include "platform/memory_release.h"
#include "platform/phone/device_name.h"
#include "platform/phone/phone_services.h"
#include "platform/phone/qt_camera_frame_source.h"
#include "platform/phone/qt_motion_sensor.h"
#include "root_view/quillet_app.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/host/profile_folder_sync.h"
#include "state/host/rtc_peer_session.h"
#include "state/host_state.h"
#include "state/mobile_state.h"
#include "state/seeds/seed_mobile_state.h"
#include "state/seeds/seed_workspace.h"
#include "state/settings/ui_settings_state.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstdio>
#include <cstdlib>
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
    std::unique_ptr<HostState> host; // uses the two above
    // The demo phone state of the scope; never connected.
    std::unique_ptr<MobileState> mobile;
};

// The phone's device services on this platform: the camera and accelerometer through Qt (none
// on most desktops), the app's lifecycle from Qt, no vibrator and no system sounds; file dialogs
// as pickers, the system clipboard and the browser. A program may bring its own camera.
struct PhoneDevices
{
    explicit PhoneDevices(std::unique_ptr<CameraFrameSource> source)
        : camera(source ? std::move(source) : std::make_unique<QtCameraFrameSource>())
    {
    }

    PcHaptics haptics;
    PcSystemSounds sounds;
    QtMotionSensor motion;
    QtAppLifecycle lifecycle;
    std::unique_ptr<CameraFrameSource> camera;
    PhoneServices services{.haptics = &haptics,
                           .sounds = &sounds,
                           .motion = &motion,
                           .lifecycle = &lifecycle,
                           .camera = camera.get(),
                           .mediaPicker = &MediaPicker::desktop(),
                           .clipboard = &Clipboard::system(),
                           .urls = &UrlOpener::system()};
};

// What the phone role keeps for the whole run.
struct PhoneRun
{
    std::unique_ptr<MobileStorage> storage; // last to go: its profile files are flushed then
    std::unique_ptr<PhoneDevices> devices;
    std::unique_ptr<MobileState> mobile;
};

// The phone role's own files: its settings and host keys apart from a host's on the same machine.
QString phoneSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/phone.ini");
}

std::shared_ptr<CredentialStore> phoneCredentials(const std::optional<QString> &dataFolder)
{
    return std::make_shared<KeychainCredentialStore>(phoneCredentialService(dataFolder));
}

// The host start-up, one awaited step after another; any error ends it before the first screen.
QCoro::Task<void> startHost(HostRun &run, UiSettingsState &settings)
{
    HostState::Options options;
    // The real network: LAN candidates and public STUN servers.
    options.makePeerSession = makeRtcPeerSession;
    // Signaling over TLS, its certificate pinned by the pairing code.
    options.certificateFile = defaultTlsIdentityFile().toStdString();
    // Key gaps, focus waits and large profile pushes stay off the GUI thread.
    options.automationOnWorkerThread = true;
    options.profileSyncOnWorkerThread = true;
    run.host = createSeedHostState(TimerSource::system(), run.automation, std::move(options));
    // From the seed, before the database replaces it: the phone views show the seed decks.
    run.mobile = createSeedMobileState(*run.host, TimerSource::system());
    co_await settings.init();
    run.host->setMediaReceiveDirectoryPath(settings.hostMediaReceiveDirectory());
    run.host->setMaxUploadBytes(settings.hostMaxUploadGib() * 1024 * 1024 * 1024);
    co_await run.database.open();
    co_await run.host->initPersistence(run.database);
    co_await run.host->startProfileFolderSync(
        ProfileFolderSync::resolveProfilesFolder(QDir::currentPath(), QCoreApplication::applicationDirPath()));
    co_await run.host->startHosting();
}

// The phone start-up: settings first, then the storage, the device id kept across starts (so
// the host still trusts this phone), the last host for the reconnect offer and the last
// profiles, so the deck shows them before any host is reached.
QCoro::Task<void> startPhone(PhoneRun &run, UiSettingsState &settings, std::shared_ptr<CredentialStore> credentials)
{
    co_await settings.init();
    run.storage = std::make_unique<MobileStorage>(
        phoneSettingsFile(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), std::move(credentials));
    co_await run.storage->open();
    const std::string deviceId = run.storage->deviceId();
    logLine("Mobile", "Device id: " + deviceId);
    TimerSource &timers = TimerSource::system();
    run.mobile = std::make_unique<MobileState>(std::nullopt, run.storage->loadLastHost(), std::vector<Profile>{},
                                               SyncRevision{.updatedAt = timers.now()}, timers);
    run.mobile->setStorage(run.storage.get());
    run.mobile->setDeviceId(deviceId);
    run.mobile->setDeviceName(deviceDisplayName(MobileSession::defaultDeviceName));
    run.mobile->restoreStoredProfiles();
    // The constructor's status is connected; the first screen must see the truth.
    co_await run.mobile->disconnect();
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

// What the start-up failure box adds: where the log is.
QString logPlace(const AppStateScope &scope, const QString &logFile)
{
    if (logFile.isEmpty())
        return {};
    const QString file = QDir::toNativeSeparators(logFile);
    return pickText(scope, QStringLiteral("\n\nThe log: %1").arg(file), QStringLiteral("\n\nログ: %1").arg(file));
}

// A start-up that fails ends the program; before that the user is told in plain words what is
// wrong and where the log is, so a program that never showed up does not just vanish.
void showStartUpFailure(const AppStateScope &scope, const QString &databaseFile, const QString &logFile,
                        const std::exception_ptr &failure)
{
    QString english = QStringLiteral("BRUNELD could not start. The log has the details.");
    QString japanese = QStringLiteral("BRUNELD を起動できませんでした。詳しくはログをご覧ください。");
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError &error) {
        const QString file = QDir::toNativeSeparators(databaseFile);
        const QString folder = QDir::toNativeSeparators(QFileInfo(databaseFile).absolutePath());
        const QFileInfo info(databaseFile);
        if (databaseFile.isEmpty()) {
            // Not the host's file: the general words above.
        } else if (info.exists() && !info.isFile()) {
            english = QStringLiteral("BRUNELD could not start: its data file is not a file (a folder or something "
                                     "else has its name):\n%1\n\nIt was left as it is. Move it elsewhere to start "
                                     "with a new data file.")
                          .arg(file);
            japanese =
                QStringLiteral("BRUNELD を起動できませんでした。データファイルの名前のものがファイルではありません "
                               "(フォルダーなど):\n%1\n\nそのまま残してあります。別の場所へ移すと、新しい"
                               "データファイルで起動します。")
                    .arg(file);
        } else if (error.isNewerVersion()) {
            english = QStringLiteral("BRUNELD could not start: its data file was written by a newer version of "
                                     "BRUNELD:\n%1\n\nThe file was left as it is. Use that newer version, or move "
                                     "the file elsewhere to start with a new one.")
                          .arg(file);
            japanese = QStringLiteral("BRUNELD を起動できませんでした。データファイルは新しいバージョンの BRUNELD で"
                                      "書かれています:\n%1\n\nファイルはそのまま残してあります。その新しい"
                                      "バージョンを使うか、ファイルを別の場所へ移すと新しいファイルで起動します。")
                           .arg(file);
        } else if (error.isDamagedFile()) {
            english = QStringLiteral("BRUNELD could not start: its data file is damaged and cannot be read:\n%1\n\n"
                                     "The file was left as it is. Move it elsewhere (or restore a copy) to start "
                                     "with a new one.")
                          .arg(file);
            japanese =
                QStringLiteral("BRUNELD を起動できませんでした。データファイルが壊れていて読み込めません:\n%1\n\n"
                               "ファイルはそのまま残してあります。別の場所へ移す (またはコピーを戻す) と、"
                               "新しいファイルで起動します。")
                    .arg(file);
        } else if (error.writeFault() == DatabaseError::WriteFault::notWritable) {
            english = QStringLiteral("BRUNELD could not start: its data folder cannot be written (it is read-only "
                                     "or belongs to someone else):\n%1\n\nNothing was changed.")
                          .arg(folder);
            japanese =
                QStringLiteral("BRUNELD を起動できませんでした。データフォルダーに書き込めません (読み取り専用か、"
                               "ほかのユーザーのものです):\n%1\n\n何も変更していません。")
                    .arg(folder);
        } else if (error.writeFault() == DatabaseError::WriteFault::full) {
            english = QStringLiteral("BRUNELD could not start: the disk of its data folder is full:\n%1").arg(folder);
            japanese =
                QStringLiteral("BRUNELD を起動できませんでした。データフォルダーのディスクに空きがありません:\n%1")
                    .arg(folder);
        } else {
            english = QStringLiteral("BRUNELD could not start: its data file cannot be opened:\n%1\n\n"
                                     "The file was left as it is. The log has the details.")
                          .arg(file);
            japanese = QStringLiteral("BRUNELD を起動できませんでした。データファイルを開けません:\n%1\n\n"
                                      "ファイルはそのまま残してあります。詳しくはログをご覧ください。")
                           .arg(file);
        }
    } catch (...) {
        // Not the data file: the general words above.
    }
    QMessageBox message(QMessageBox::Critical, QStringLiteral("BRUNELD"),
                        pickText(scope, english, japanese) + logPlace(scope, logFile));
    message.setObjectName(QStringLiteral("startUpFailure"));
    message.addButton(pickText(scope, QStringLiteral("Close"), QStringLiteral("閉じる")), QMessageBox::AcceptRole);
    logLine("App", "Showing the start-up failure");
    message.exec();
}

void showAlreadyRunning(const QString &folder)
{
    QMessageBox message(QMessageBox::Warning, QStringLiteral("BRUNELD"),
                        QStringLiteral("Bruneld is already running with this data folder"));
    message.setObjectName(QStringLiteral("alreadyRunning"));
    message.setInformativeText(QDir::toNativeSeparators(folder)
                               + QStringLiteral("\n\nBruneld はこのデータフォルダーですでに実行中です。"));
    message.addButton(QStringLiteral("Close"), QMessageBox::AcceptRole);
    message.exec();
}

// Before the settings are read, so in both languages: the folder, why, and where the log went.
void showDataFolderNotWritable(const QString &folder, const QString &logFile)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const DataFolderProblem why = dataFolderProblem(folder);
    QString text = QStringLiteral("BRUNELD could not start: its data folder cannot be written (%1):\n%2\n\n"
                                  "Nothing was changed.")
                       .arg(why.english, shown);
    if (!logFile.isEmpty())
        text += QStringLiteral("\n\nThe log: %1").arg(QDir::toNativeSeparators(logFile));
    QMessageBox message(QMessageBox::Critical, QStringLiteral("BRUNELD"), text);
    message.setObjectName(QStringLiteral("dataFolderNotWritable"));
    message.setInformativeText(
        QStringLiteral("BRUNELD を起動できませんでした。データフォルダーに書き込めません (%1):\n%2")
            .arg(why.japanese, shown));
    message.addButton(QStringLiteral("Close"), QMessageBox::AcceptRole);
    logLine("App", "Showing the start-up failure");
    message.exec();
}

// The log of a run whose data folder cannot be written: the temporary folder, so the box can
// still point at one.
QString fallbackLogFile(bool phone)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("Bruneld"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(phone ? QStringLiteral("phone.log") : QStringLiteral("bruneld.log"));
}

// Without a display the toolkit ends the program with its own words ("Reinstalling the
// application may fix this problem") and an abort. Only while the application object is made.
void sayDisplayNeeded(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs("Bruneld needs a graphical display\n", stderr);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    qt_message_output(type, context, text);
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int appMain(int argc, char **argv, const AppFrameFactory &makeFrame, const AppDeviceFactories &devices)
{
    // Before the application object: --help needs no display, and a bad argument touches no folder.
    const CommandLineOutcome command = parseCommandLine(argumentsOf(argc, argv));
    if (!command.run) {
        std::fputs(command.text.toLocal8Bit().constData(), command.exitCode == 0 ? stdout : stderr);
        return command.exitCode;
    }
    // The phone passes whole workspaces through, the host's editor a pasted text of megabytes:
    // what they freed must stay returnable.
    keepFreedBlocksReturnable();
    const QtMessageHandler toolkitHandler = qInstallMessageHandler(sayDisplayNeeded);
    QApplication application(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    QApplication::setApplicationName(QStringLiteral("Bruneld"));
    const PlatformRole role = command.run->role;
    const bool phone = role == PlatformRole::mobileController;
    const std::optional<QString> dataFolder = command.run->dataFolder;
    if (dataFolder)
        useDataFolder(*dataFolder);
    // The host and the phone role keep apart files in one folder: each has its own lock and log.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(appData);
    QLockFile lock(QDir(appData).filePath(phone ? QStringLiteral("phone.lock") : QStringLiteral("host.lock")));
    const DataFolderLock locked = lockDataFolder(lock);
    if (locked == DataFolderLock::heldByAnother) {
        logLine("App", "Already running with the data folder " + appData.toStdString());
        showAlreadyRunning(dataFolder.value_or(appData));
        return 1;
    }
    // A phone in a folder it can only read still runs: it keeps nothing, and says so.
    const bool readOnlyPhone =
        locked == DataFolderLock::notWritable && phone && QFileInfo(appData).isDir() && QFileInfo(appData).isReadable();
    QString logFile = QDir(appData).filePath(phone ? QStringLiteral("phone.log") : QStringLiteral("bruneld.log"));
    if (!setLogFile(QDir::toNativeSeparators(logFile).toStdString())) {
        const QString fallback = fallbackLogFile(phone);
        std::fprintf(stderr, "Cannot write the log file %s; writing %s instead\n", logFile.toLocal8Bit().constData(),
                     fallback.toLocal8Bit().constData());
        logFile = setLogFile(QDir::toNativeSeparators(fallback).toStdString()) ? fallback : QString();
    }
    // Where one run ends and the next begins in a log kept across runs.
    logLine("App", "Bruneld " + programVersion().toStdString() + " starts as " + std::string(name(role))
                       + " with the data folder " + QDir::toNativeSeparators(appData).toStdString());
    if (locked == DataFolderLock::notWritable && !readOnlyPhone) {
        logLine("App", "The data folder cannot be written: " + QDir::toNativeSeparators(appData).toStdString());
        showDataFolderNotWritable(appData, logFile);
        return 1;
    }
    if (readOnlyPhone)
        logLine("App", "The data folder cannot be written, nothing of this run is kept: "
                           + QDir::toNativeSeparators(appData).toStdString());
    loadAppFonts();
    logLine("App", "Platform role: " + std::string(name(role)) + " (" + QSysInfo::kernelType().toStdString() + ")");
    std::shared_ptr<CredentialStore> credentials = phone ? phoneCredentials(dataFolder) : nullptr;
    UiSettingsState settings(phone ? phoneSettingsFile() : QString(), credentials);
    HostRun hostRun;
    PhoneRun phoneRun;
    AppStateScope scope(&settings);
    // Before the start-up, so its notification icon can end the program while it runs; gone
    // (and its icon with it) before the scope and the state it shows.
    std::unique_ptr<AppFrame> frame = makeFrame ? makeFrame(role) : nullptr;
    std::exception_ptr failure;
    if (role == PlatformRole::desktopHost)
        QCoro::waitFor(catchFailure(startHost(hostRun, settings), failure));
    else
        QCoro::waitFor(catchFailure(startPhone(phoneRun, settings, credentials), failure));
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            logLine("App", std::string("Start-up failed: ") + error.what());
        } catch (...) {
            logLine("App", "Start-up failed");
        }
        // The user who already chose Exit is not held up by it.
        if (!frame || !frame->exitRequested())
            showStartUpFailure(scope, role == PlatformRole::desktopHost ? hostRun.database.filePath() : QString(),
                               logFile, failure);
        return 1;
    }
    if (frame && frame->exitRequested())
        return 0;
    if (hostRun.host)
        scope.setHost(hostRun.host.get());
    if (MobileState *mobile = hostRun.host ? hostRun.mobile.get() : phoneRun.mobile.get())
        scope.setMobile(mobile);
    if (readOnlyPhone && phoneRun.mobile)
        phoneRun.mobile->noteDataFolderNotWritable();
    if (phone) {
        phoneRun.devices = std::make_unique<PhoneDevices>(devices.makeCamera ? devices.makeCamera() : nullptr);
        scope.setPhoneServices(phoneRun.devices->services);
    }
    // An edit's save still running when the run ends is waited for (a few seconds at most).
    std::optional<SaveOnExit> saveOnExit;
    if (hostRun.host) {
        saveOnExit.emplace(*hostRun.host, TimerSource::system(), &scope);
        if (frame)
            frame->setQuitCheck([&saveOnExit] { return saveOnExit->confirmQuit(); });
    }
    if (hostRun.host)
        QObject::connect(&application, &QCoreApplication::aboutToQuit, hostRun.host.get(),
                         [host = hostRun.host.get()] { host->tellPhoneHostClosing(); });
    auto window = std::make_unique<QuilletApp>(role, scope);
    // The phone role stands for a phone held upright.
    const QSize size = phone ? QSize(390, 844) : QSize(1280, 800);
    if (frame) {
        // Sized before it is shown: a window resized once shown keeps its first size until the
        // window manager has answered.
        auto *frameWindow = dynamic_cast<QWidget *>(frame.get());
        if (phone && frameWindow)
            frameWindow->resize(size);
        frame->mount(std::move(window));
    } else {
        window->resize(size);
        window->show();
    }
    // From here on an end signal quits through the event loop, with the save wait; before, it
    // ends the start-up at once (nothing is edited yet).
    const QuitOnSignals quitOnSignals;
    const int code = application.exec();
    // Changes the store never got: whoever started the program learns of it.
    if (code == 0 && saveOnExit && saveOnExit->lostChanges())
        return 2;
    return code;
}

} // namespace bruneld
