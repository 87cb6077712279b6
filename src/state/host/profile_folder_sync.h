#pragma once

// The "Profiles" folder: one profile per top-level *.json file, read at start and again 300 ms
// after the last change; never written. The owner applies each reload to its profile list.
// Listing, reading and parsing run on a worker, one pass at a time; only the result reaches the
// GUI thread.

#include "domain/profile.h"
#include "shared/off_thread.h"
#include "shared/runtime/timer_source.h"
#include "state/host/profile_folder_notice.h"

#include <QCoro/QCoroTask>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bruneld {

// A profile file is a hand-made deck of a few kilobytes; a larger one is left out unread.
inline constexpr qint64 kMaxProfileFileBytes = 8 * 1024 * 1024;
// The folder's first files by name are read; the rest are left out. Well below what a phone
// takes in one sync (kMaxSyncedProfiles), with room for the host's own profiles.
inline constexpr int kMaxProfileFiles = 256;

struct ProfileFolderReload
{
    std::vector<Profile> loaded;         // in listing order; a later file with the same id wins
    std::vector<std::string> removedIds; // folder profiles whose files are gone
    int loadedCount = 0;                 // profiles read successfully in this pass
};

// One pass over the folder as read on the worker.
struct ProfileFolderScan
{
    struct File
    {
        QString path{};
        std::optional<Profile> profile{}; // none when it did not read
        std::string failure{};            // why it did not read
        // Size and modification time of a file that did not read: it is logged again once it
        // changes.
        std::pair<qint64, qint64> stamp{};
    };
    bool folderExists = false;
    QStringList listed{};      // what listProfileFiles gives
    std::vector<File> files{}; // in listing order, the left-out ones not among them
    std::vector<LeftOutProfileFile> leftOut{};
};

// Blocking (the disk); any thread. Throws when the folder exists but cannot be listed.
ProfileFolderScan scanProfileFolder(const QString &folder, TimePoint now);
// The folder's *.json entries that lead to regular files, by name: what the watch compares.
// Blocking; any thread.
QStringList listProfileFiles(const QString &folder);

class ProfileFolderSync final : public QObject
{
    Q_OBJECT

public:
    // Called for every reload that changes anything; the owner replaces/appends `loaded`, drops
    // `removedIds`, pushes, stores, notifies and logs.
    using ApplyReload = std::function<void(const ProfileFolderReload &)>;
    // Called with the files a reload left out that the last one did not.
    using ReportLeftOut = std::function<void(const std::vector<LeftOutProfileFile> &)>;

    ProfileFolderSync(TimerSource &timers, ApplyReload apply, ReportLeftOut reportLeftOut = {},
                      QObject *parent = nullptr);
    ~ProfileFolderSync() override;

    // First read, then a watch when the folder exists ("not found" is logged otherwise).
    // Gives the number of profiles read.
    QCoro::Task<int> start(const QString &folder);

    // One pass over the folder; gives the number of profiles read (0 for a missing folder).
    QCoro::Task<int> reload();

    // The working directory's, the executable's, then its parent's "Profiles": the first that
    // exists, else the first.
    static QString resolveProfilesFolder(const QString &workingDirectory, const QString &executableDirectory);

private:
    // The tests' reads of the inner parts.
    friend struct ProfileFolderSyncParts;
    const std::set<std::string> &folderProfileIds() const { return m_folderProfileIds; }

    QCoro::Task<int> firstReload();
    int applyScan(ProfileFolderScan scan);
    void reportLeftOut(const ProfileFolderScan &scan);
    void watchFiles(const QStringList &files);
    void watchFolder();
    void folderChanged(const QString &path);
    void listAfterChange();
    void scheduleReload();

    TimerSource &m_timers;
    ApplyReload m_apply;
    ReportLeftOut m_reportLeftOut;
    QString m_folder;
    // One pass at a time, in the order asked for.
    OffThreadLane m_lane{1};
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<TimerHandle> m_reloadTimer;
    std::set<std::string> m_folderProfileIds;
    // The last profile each file gave, so a file caught half-written keeps its old profile.
    std::map<QString, Profile> m_lastGoodByPath;
    QStringList m_knownFiles;
    bool m_listing = false;
    bool m_listAgain = false;
    // What was said about files left out, so each is said once while it stays left out.
    std::vector<LeftOutProfileFile> m_reportedLeftOut;
    // Files that did not read as logged, so a file is logged again only once it changes.
    std::map<QString, std::pair<qint64, qint64>> m_loggedFailures;
    // The folder was missing at the last look (only the folders above it are watched).
    bool m_watchingParent = false;
};

} // namespace bruneld
