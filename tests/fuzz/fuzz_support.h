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

// Runs the event loop until `condition` holds or `limit` has passed; returns the condition.
bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit);

} // namespace bruneld::fuzz
