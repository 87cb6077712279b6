#include "app/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace bruneld {

namespace {

bool processIsAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
#else
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

} // namespace

void useDataFolder(const QString &folder)
{
    const QString data = folder + QStringLiteral("/data");
    const QString config = folder + QStringLiteral("/config");
    QDir().mkpath(data);
    QDir().mkpath(config);
    // QStandardPaths reads these on every call; on Windows it ignores them.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
}

QString phoneCredentialService(const std::optional<QString> &dataFolder)
{
    const QString service = QStringLiteral("Bruneld phone");
    return dataFolder ? service + QStringLiteral(" (") + *dataFolder + QLatin1Char(')') : service;
}

DataFolderLock lockDataFolder(QLockFile &lock)
{
    // Only a live owner counts, however old its lock.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return DataFolderLock::taken;
    if (lock.error() != QLockFile::LockFailedError)
        return DataFolderLock::notWritable;
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return DataFolderLock::heldByAnother; // being written by its owner this very moment
    // A folder shared with another machine: its owner there cannot be asked.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return DataFolderLock::heldByAnother;
    // A lock naming this very process was left by an earlier run in another process namespace.
    const bool ownPid = pid == QCoreApplication::applicationPid();
    if (!ownPid && processIsAlive(pid))
        return DataFolderLock::heldByAnother;
    // Left by a program that ended; it stays only when the folder cannot be written.
    if (!lock.removeStaleLockFile())
        return DataFolderLock::notWritable;
    if (lock.tryLock(0))
        return DataFolderLock::taken;
    // Another start took it in between.
    return lock.error() == QLockFile::LockFailedError ? DataFolderLock::heldByAnother : DataFolderLock::notWritable;
}

DataFolderProblem dataFolderProblem(const QString &folder)
{
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QFileInfo nearest(existing);
    const QString shown = QDir::toNativeSeparators(existing);
    if (nearest.exists() && !nearest.isDir())
        return {QStringLiteral("%1 is not a folder").arg(shown),
                QStringLiteral("%1 はフォルダーではありません").arg(shown)};
    if (existing != QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
        return {QStringLiteral("it cannot be made in %1").arg(shown),
                QStringLiteral("%1 の中に作成できません").arg(shown)};
    return {QStringLiteral("it is read-only or belongs to someone else"),
            QStringLiteral("読み取り専用か、ほかのユーザーのものです")};
}

} // namespace bruneld
