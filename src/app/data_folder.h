#pragma once

// "--data-dir=DIR": the run keeps its data, settings and credentials apart from every other
// folder's, so two phones (or a phone and a host) on one desktop share nothing.

#include <QString>
#include <QStringList>

class QLockFile;

#include <optional>

namespace bruneld {

// Points the standard data and config locations into the folder ("data", "config"); before the
// first location is asked for.
void useDataFolder(const QString &folder);

// The credential store's service of the phone role. The default folder keeps the name it always
// had, so secrets stored before are still found; another folder has a service of its own, while
// the entry names inside stay the same.
QString phoneCredentialService(const std::optional<QString> &dataFolder);

// What taking the folder's lock came to. Only a live owner means another program runs on it;
// a lock that could not be made (a read-only folder, a file in its place) is a folder that
// cannot be written, whatever its lock file says.
enum class DataFolderLock {
    taken,
    heldByAnother,
    notWritable,
};
DataFolderLock lockDataFolder(QLockFile &lock);

// Why the folder cannot hold the run's files, in plain words after "cannot be written (",
// English and Japanese; both empty when nothing is seen to be wrong.
struct DataFolderProblem
{
    QString english;
    QString japanese;
};
DataFolderProblem dataFolderProblem(const QString &folder);

} // namespace bruneld
