#pragma once

// "--data-dir=DIR": the run keeps its data, settings and credentials apart from every other
// folder's, so two phones (or a phone and a host) on one desktop share nothing.

#include <QString>
#include <QStringList>

#include <optional>

namespace bruneld {

// Points the standard data and config locations into the folder ("data", "config"); before the
// first location is asked for.
void useDataFolder(const QString &folder);

// The credential store's service of the phone role. The default folder keeps the name it always
// had, so secrets stored before are still found; another folder has a service of its own, while
// the entry names inside stay the same.
QString phoneCredentialService(const std::optional<QString> &dataFolder);

} // namespace bruneld
