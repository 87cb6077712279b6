#include "state/host/profile_folder_sync.h"

#include "domain/record_error.h"
#include "domain/strict_json.h"
#include "shared/runtime/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace bruneld {

namespace {

QStringList profileFiles(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        if (entry.fileName().toLower().endsWith(QLatin1String(".json")))
            files.push_back(entry.absoluteFilePath());
    return files;
}

Profile readProfileFile(const QString &path, TimePoint now)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordError(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RecordError(file.errorString().toStdString());
    return Profile::fromJson(strict::parseObject(std::string_view(bytes.constData(), bytes.size()), "Profile"), now);
}

} // namespace

ProfileFolderSync::ProfileFolderSync(TimerSource &timers, ApplyReload apply, QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_apply(std::move(apply))
{
}

QString ProfileFolderSync::resolveProfilesFolder(const QString &workingDirectory, const QString &executableDirectory)
{
    const QString candidates[] = {
        QDir(workingDirectory).filePath(QStringLiteral("Profiles")),
        QDir(executableDirectory).filePath(QStringLiteral("Profiles")),
        QDir(QFileInfo(executableDirectory).absolutePath()).filePath(QStringLiteral("Profiles")),
    };
    for (const QString &candidate : candidates)
        if (QFileInfo(candidate).isDir())
            return candidate;
    return candidates[0];
}

int ProfileFolderSync::start(const QString &folder)
{
    m_folder = folder;
    const int count = reload();
    m_watcher.reset();
    if (!QFileInfo(folder).isDir()) {
        logLine("Host", "Profiles folder not found: " + folder.toStdString());
        return count;
    }
    m_watcher = std::make_unique<QFileSystemWatcher>();
    if (!m_watcher->addPath(folder))
        logLine("Host", "Profiles folder watch failed: could not watch " + folder.toStdString());
    m_knownFiles = profileFiles(folder);
    for (const QString &file : m_knownFiles)
        m_watcher->addPath(file);
    // The folder signal covers files created, deleted and renamed; file signals cover edits.
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] {
        const QStringList now = profileFiles(m_folder);
        if (now != m_knownFiles) {
            for (const QString &file : now)
                if (!m_knownFiles.contains(file))
                    m_watcher->addPath(file);
            m_knownFiles = now;
            scheduleReload();
        }
    });
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        // An editor that saves by replacing the file drops it from the watch: add it back.
        if (QFileInfo::exists(path) && !m_watcher->files().contains(path))
            m_watcher->addPath(path);
        scheduleReload();
    });
    return count;
}

void ProfileFolderSync::scheduleReload()
{
    m_reloadTimer = m_timers.singleShot(std::chrono::milliseconds(300), [this] {
        try {
            reload();
        } catch (const std::exception &error) {
            logLine("Host", std::string("Profiles folder reload failed: ") + error.what());
        }
    });
}

int ProfileFolderSync::reload()
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return 0;
    const TimePoint now = m_timers.now();
    ProfileFolderReload result;
    std::set<std::string> ids;
    std::map<QString, Profile> good;
    for (const QString &path : profileFiles(m_folder)) {
        try {
            Profile profile = readProfileFile(path, now);
            good[path] = profile;
            ids.insert(profile.id);
            result.loaded.push_back(std::move(profile));
            ++result.loadedCount;
        } catch (const std::exception &error) {
            logLine("Host", "Failed to load profile from " + path.toStdString() + ": " + error.what());
            // Still there but unreadable (often caught mid-save): keep what it gave last time.
            if (auto last = m_lastGoodByPath.find(path); last != m_lastGoodByPath.end()) {
                good[path] = last->second;
                ids.insert(last->second.id);
            }
        }
    }
    if (result.loaded.empty() && m_folderProfileIds.empty() && ids.empty())
        return 0;
    for (const std::string &id : m_folderProfileIds)
        if (!ids.count(id))
            result.removedIds.push_back(id);
    m_folderProfileIds = std::move(ids);
    m_lastGoodByPath = std::move(good);
    if (m_apply)
        m_apply(result);
    logLine("Host", "Loaded " + std::to_string(result.loadedCount) + " profile file(s) from " + m_folder.toStdString());
    return result.loadedCount;
}

} // namespace bruneld
