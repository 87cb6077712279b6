#pragma once

// The "Profiles" folder: one profile per top-level *.json file, read at start and again 300 ms
// after the last change; never written. The owner applies each reload to its profile list.

#include "domain/profile.h"
#include "shared/runtime/timer_source.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bruneld {

struct ProfileFolderReload
{
    std::vector<Profile> loaded;         // in listing order; a later file with the same id wins
    std::vector<std::string> removedIds; // folder profiles whose files are gone
    int loadedCount = 0;                 // profiles read successfully in this pass
};

class ProfileFolderSync final : public QObject
{
    Q_OBJECT

public:
    // Called for every reload that changes anything; the owner replaces/appends `loaded`, drops
    // `removedIds`, pushes, stores, notifies and logs.
    using ApplyReload = std::function<void(const ProfileFolderReload &)>;

    ProfileFolderSync(TimerSource &timers, ApplyReload apply, QObject *parent = nullptr);

    // First read, then a watch when the folder exists ("not found" is logged otherwise).
    // Returns the number of profiles read.
    int start(const QString &folder);

    // One pass over the folder; returns the number of profiles read (0 for a missing folder).
    int reload();

    // The working directory's, the executable's, then its parent's "Profiles": the first that
    // exists, else the first.
    static QString resolveProfilesFolder(const QString &workingDirectory, const QString &executableDirectory);

    const std::set<std::string> &folderProfileIds() const { return m_folderProfileIds; }

private:
    void scheduleReload();

    TimerSource &m_timers;
    ApplyReload m_apply;
    QString m_folder;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<TimerHandle> m_reloadTimer;
    std::set<std::string> m_folderProfileIds;
    // The last profile each file gave, so a file caught half-written keeps its old profile.
    std::map<QString, Profile> m_lastGoodByPath;
    QStringList m_knownFiles;
};

} // namespace bruneld
