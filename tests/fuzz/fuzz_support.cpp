/*
 * Gives a target an isolated Qt process: the application is created after HOME and the runtime
 * folder have been moved below one temporary root. Function-local statics hold the root, the
 * folder names and the leak counter, so each exists from its first use. freshFolder both creates
 * folders and records their names, which lets a caller compare the record with what is on disk.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define BRUNELD_FUZZ_HAS_LSAN 1
#endif
#endif

namespace bruneld::fuzz {

namespace {

QTemporaryDir &temporaryRoot()
{
    // The static's destructor removes the tree at exit; abort skips destructors, so a failed check
    // leaves the files behind.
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

unsigned &inputsSinceLeakCheck()
{
    static unsigned count = 0;
    return count;
}

} // namespace

PeriodicLeakCheck::PeriodicLeakCheck(unsigned every) : m_every(every == 0 ? 1 : every) {}

PeriodicLeakCheck::~PeriodicLeakCheck()
{
    // The counter outlives the objects, each of which covers one input: with 512, the first 511
    // destructors return here and the next one checks.
    if (++inputsSinceLeakCheck() < m_every)
        return;
    inputsSinceLeakCheck() = 0;
#if defined(BRUNELD_FUZZ_HAS_LSAN)
    // The recoverable variant can run again and again in one process and returns nonzero on a
    // leak.
    if (__lsan_do_recoverable_leak_check() != 0) {
        std::fprintf(stderr, "fuzz: LeakSanitizer found a leak (report above) within the last %u inputs\n", m_every);
        std::abort();
    }
#endif
}

void ensureApplication()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "bruneld-fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QCoreApplication *application = nullptr;
    // A later call must stop here: going on would empty the home folder in use.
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
    // Emptying a folder again under the same name must not list it twice.
    if (!madeFolders().contains(name))
        madeFolders().append(name);
    return folder.path();
}

bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The condition is tested before the deadline, so even a zero limit tests it once.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace bruneld::fuzz
