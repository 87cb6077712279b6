#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace bruneld::fuzz {

namespace {

QTemporaryDir &temporaryRoot()
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/bruneld-fuzz-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        std::abort();
    }
    return root;
}

QStringList &madeFolders()
{
    static QStringList names;
    return names;
}

} // namespace

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bruneld-fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QCoreApplication *application = nullptr;
    if (application)
        return;
    // Test mode alone still writes below the real home ("~/.qttest").
    const QString home = freshFolder(QStringLiteral("process-home"));
    qputenv("HOME", QFile::encodeName(home));
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(variable);
    // Qt wants it private to the user, else it warns and picks one in /tmp.
    const QString runtime = freshFolder(QStringLiteral("process-runtime"));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QStandardPaths::setTestModeEnabled(true);
    application = new QCoreApplication(argc, argv);
}

QString temporaryFolder()
{
    return temporaryRoot().path();
}

QStringList freshFolderNames()
{
    return madeFolders();
}

QString freshFolder(const QString &name)
{
    QDir folder(temporaryRoot().filePath(name));
    if (folder.exists() && !folder.removeRecursively()) {
        std::fprintf(stderr, "cannot empty %s\n", qPrintable(folder.path()));
        std::abort();
    }
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
        std::abort();
    }
    if (!madeFolders().contains(name))
        madeFolders().append(name);
    return folder.path();
}

bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace bruneld::fuzz
