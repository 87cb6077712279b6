#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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
    QStandardPaths::setTestModeEnabled(true);
    application = new QCoreApplication(argc, argv);
    temporaryRoot();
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
