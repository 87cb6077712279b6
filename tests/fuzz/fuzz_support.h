#pragma once

// Process-wide set-up for the fuzz targets that need Qt: one QCoreApplication, Qt's test mode
// for standard paths and one temporary folder (under TMPDIR) for everything they write; HOME
// and the XDG folders point into it, so standard paths stay inside too.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace bruneld::fuzz {

// Made on first use; lives until the process ends.
void ensureApplication();

// An empty folder of the process's temporary folder, made on each call; `name` must be unique.
QString freshFolder(const QString &name);

// The process's temporary folder and the names of the folders freshFolder made in it.
QString temporaryFolder();
QStringList freshFolderNames();

// Held while one input runs, by the targets whose live state outlasts an input (a host, a
// phone's session, Qt's and the library's threads). libFuzzer checks for leaks after an input
// only while inputs free what they allocate; after a thousand that do not, it stops for the rest
// of the run. This runs LeakSanitizer's check itself every `every` inputs instead, whatever
// libFuzzer decided, and stops the process on a leak (the report names where it was allocated;
// the input kept is the one at hand, so replay the corpus with -runs=0 to find the first).
class PeriodicLeakCheck
{
public:
    explicit PeriodicLeakCheck(unsigned every = 512);
    ~PeriodicLeakCheck();

    PeriodicLeakCheck(const PeriodicLeakCheck &) = delete;
    PeriodicLeakCheck &operator=(const PeriodicLeakCheck &) = delete;

private:
    unsigned m_every;
};

// Runs the event loop until `condition` holds or `limit` has passed; returns the condition.
bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit);

} // namespace bruneld::fuzz
