#include "state/host/profile_folder_sync.h"

#include "domain/profile_bounds.h"
#include "domain/record_error.h"
#include "domain/strict_json.h"
#include "platform/regular_file.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>

namespace bruneld {

namespace {

struct ListedFile
{
    QString path;
    bool regular = false;
};

// The folder's own *.json entries by name, folders and names that lead nowhere left out.
std::vector<ListedFile> jsonEntries(const QString &folder)
{
    QDir dir(folder);
    if (!dir.isReadable())
        throw RecordError("the folder " + folder.toStdString() + " cannot be listed");
    QStringList names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileName().toLower().endsWith(QLatin1String(".json")))
            names.push_back(entries.fileName());
    }
    names.sort();
    std::vector<ListedFile> listed;
    for (const QString &name : names) {
        const QString path = dir.absoluteFilePath(name);
        // A look at where the name leads, never an open: a FIFO would wait for a writer.
        switch (regularFileCheck(path)) {
        case RegularFileFailure::none:
            listed.push_back({path, true});
            break;
        case RegularFileFailure::notRegular:
            if (!QFileInfo(path).isDir())
                listed.push_back({path, false});
            break;
        default: // a dangling link (an editor's lock file), a loop
            break;
        }
    }
    return listed;
}

// Why the bytes are no UTF-8 text, "" when they are. A byte-order mark or NUL bytes mean
// another encoding (a UTF-16 save), which the JSON reader would only call broken.
std::string encodingFailure(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "not UTF-8 text: it begins with a byte-order mark";
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0'))
        return "not UTF-8 text: it looks like UTF-16";
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return "not UTF-8 text";
    return {};
}

std::pair<qint64, qint64> stampOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

std::string reasonText(LeftOutProfileFile::Reason reason)
{
    switch (reason) {
    case LeftOutProfileFile::Reason::notRegularFile:
        return "not a regular file";
    case LeftOutProfileFile::Reason::tooLarge:
        return "larger than " + std::to_string(kMaxProfileFileBytes) + " bytes";
    case LeftOutProfileFile::Reason::tooManyFiles:
        break;
    case LeftOutProfileFile::Reason::tooManyActions:
        return tooManyActionsText();
    case LeftOutProfileFile::Reason::cannotRead:
        return "cannot be read";
    case LeftOutProfileFile::Reason::notUtf8:
        return "not UTF-8 text";
    case LeftOutProfileFile::Reason::notProfile:
        return "not a profile in JSON";
    }
    return "more than " + std::to_string(kMaxProfileFiles) + " profile files in the folder";
}

} // namespace

QStringList listProfileFiles(const QString &folder)
{
    QStringList files;
    if (!QFileInfo(folder).isDir())
        return files;
    for (const ListedFile &entry : jsonEntries(folder))
        if (entry.regular)
            files.push_back(entry.path);
    return files;
}

ProfileFolderScan scanProfileFolder(const QString &folder, TimePoint now)
{
    ProfileFolderScan scan;
    scan.folderExists = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (!scan.folderExists)
        return scan;
    int regular = 0;
    for (const ListedFile &entry : jsonEntries(folder)) {
        const std::string path = entry.path.toStdString();
        if (entry.regular)
            scan.listed.push_back(entry.path);
        if (!entry.regular) {
            scan.leftOut.push_back({path, LeftOutProfileFile::Reason::notRegularFile});
            continue;
        }
        if (++regular > kMaxProfileFiles) {
            scan.leftOut.push_back({path, LeftOutProfileFile::Reason::tooManyFiles});
            continue;
        }
        const RegularFileRead read = readRegularFile(entry.path, kMaxProfileFileBytes);
        if (read.failure == RegularFileFailure::notRegular || read.failure == RegularFileFailure::tooLarge) {
            scan.leftOut.push_back({path, read.failure == RegularFileFailure::tooLarge
                                              ? LeftOutProfileFile::Reason::tooLarge
                                              : LeftOutProfileFile::Reason::notRegularFile});
            continue;
        }
        ProfileFolderScan::File file{.path = entry.path};
        // A file gone between the listing and the read is no file to tell about.
        std::optional<LeftOutProfileFile::Reason> failedAs =
            read.failure == RegularFileFailure::missing ? std::nullopt
                                                        : std::optional(LeftOutProfileFile::Reason::cannotRead);
        try {
            if (read.failure != RegularFileFailure::none)
                throw RecordError(regularFileFailureText(read, kMaxProfileFileBytes));
            failedAs = LeftOutProfileFile::Reason::notUtf8;
            if (const std::string encoding = encodingFailure(read.bytes); !encoding.empty())
                throw RecordError(encoding);
            failedAs = LeftOutProfileFile::Reason::notProfile;
            const Json map = strict::parseObject(
                std::string_view(read.bytes.constData(), std::size_t(read.bytes.size())), "Profile");
            if (profileActionCount(map) > kMaxProfileActions) {
                scan.leftOut.push_back({path, LeftOutProfileFile::Reason::tooManyActions});
                continue;
            }
            Profile profile = Profile::fromJson(map, now);
            cutProfileTexts(profile);
            file.profile = std::move(profile);
        } catch (const std::exception &error) {
            file.failure = error.what();
            file.stamp = stampOf(entry.path);
            if (failedAs)
                scan.leftOut.push_back({path, *failedAs});
        }
        scan.files.push_back(std::move(file));
    }
    return scan;
}

ProfileFolderSync::ProfileFolderSync(TimerSource &timers, ApplyReload apply, ReportLeftOut reportLeftOut,
                                     QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_apply(std::move(apply))
    , m_reportLeftOut(std::move(reportLeftOut))
{
}

ProfileFolderSync::~ProfileFolderSync() = default;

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

QCoro::Task<int> ProfileFolderSync::start(const QString &folder)
{
    m_folder = folder;
    m_watcher.reset();
    return firstReload();
}

QCoro::Task<int> ProfileFolderSync::firstReload()
{
    QPointer<ProfileFolderSync> self(this);
    const int count = co_await reload();
    if (!self)
        co_return count;
    if (!QFileInfo(m_folder).isDir())
        logLine("Host", "Profiles folder not found: " + m_folder.toStdString());
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // The folder signal covers files created, deleted and renamed; file signals cover edits.
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this](const QString &path) { folderChanged(path); });
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        // An editor that saves by replacing the file drops it from the watch: the next listing
        // adds it back.
        m_watcher->removePath(path);
        m_knownFiles.removeAll(path);
        listAfterChange();
        scheduleReload();
    });
    watchFolder();
    watchFiles(m_knownFiles);
    // Files that came while the first pass ran are caught by this listing.
    listAfterChange();
    co_return count;
}

// The folder while it exists, and its parent (else the nearest existing folder above it): a
// folder moved away or removed and made again is seen there. The folder's own watch is made anew
// each time, since it follows the folder that was moved away.
void ProfileFolderSync::watchFolder()
{
    for (const QString &path : m_watcher->directories())
        m_watcher->removePath(path);
    const bool there = QFileInfo(m_folder).isDir();
    if (there && m_watchingParent)
        logLine("Host", "Profiles folder is back: " + m_folder.toStdString());
    m_watchingParent = !there;
    QString above = QFileInfo(m_folder).absolutePath();
    while (!QFileInfo(above).isDir() && QFileInfo(above).absolutePath() != above)
        above = QFileInfo(above).absolutePath();
    for (const QString &path : there ? QStringList{m_folder, above} : QStringList{above})
        if (QFileInfo(path).isDir() && !m_watcher->addPath(path))
            logLine("Host", "Profiles folder watch failed: could not watch " + path.toStdString());
}

void ProfileFolderSync::folderChanged(const QString &path)
{
    // The folder's own listing changed and it is still there: only its files need a look.
    if (path != m_folder || !QFileInfo(m_folder).isDir())
        watchFolder();
    listAfterChange();
}

void ProfileFolderSync::watchFiles(const QStringList &files)
{
    if (!m_watcher)
        return;
    const QStringList watched = m_watcher->files();
    // The files read are watched; beyond the count bound nothing is read, so nothing is watched.
    const QStringList read = files.mid(0, kMaxProfileFiles);
    for (const QString &file : read)
        if (!watched.contains(file))
            m_watcher->addPath(file);
    for (const QString &file : watched)
        if (!read.contains(file))
            m_watcher->removePath(file);
}

void ProfileFolderSync::listAfterChange()
{
    if (m_listing) {
        m_listAgain = true;
        return;
    }
    m_listing = true;
    offThreadThen(
        this, [folder = m_folder] { return listProfileFiles(folder); },
        [this](QStringList now) {
            m_listing = false;
            if (now != m_knownFiles) {
                watchFiles(now);
                m_knownFiles = std::move(now);
                scheduleReload();
            }
            if (m_listAgain) {
                m_listAgain = false;
                listAfterChange();
            }
        },
        "Host", {.lane = &m_lane});
}

void ProfileFolderSync::scheduleReload()
{
    m_reloadTimer = m_timers.singleShot(std::chrono::milliseconds(300), [this] {
        auto run = [](QPointer<ProfileFolderSync> self) -> QCoro::Task<void> {
            if (self)
                co_await self->reload();
        };
        startDetached(run(this), "Host");
    });
}

QCoro::Task<int> ProfileFolderSync::reload()
{
    QPointer<ProfileFolderSync> self(this);
    if (m_folder.isEmpty())
        co_return 0;
    // Made apart from the co_await: a capturing lambda (docs/coroutines.md).
    QFuture<ProfileFolderScan> pass = offThread(
        [folder = m_folder, now = m_timers.now()] { return scanProfileFolder(folder, now); }, {.lane = &m_lane});
    ProfileFolderScan scan = co_await pass;
    if (!self)
        co_return 0;
    co_return applyScan(std::move(scan));
}

void ProfileFolderSync::reportLeftOut(const ProfileFolderScan &scan)
{
    std::vector<LeftOutProfileFile> fresh;
    for (const LeftOutProfileFile &file : scan.leftOut)
        if (std::find(m_reportedLeftOut.begin(), m_reportedLeftOut.end(), file) == m_reportedLeftOut.end())
            fresh.push_back(file);
    m_reportedLeftOut = scan.leftOut;
    if (fresh.empty())
        return;
    std::string beyondCount;
    int beyond = 0;
    for (const LeftOutProfileFile &file : fresh) {
        using Reason = LeftOutProfileFile::Reason;
        // Those are logged with the reader's own words as they fail.
        if (file.reason == Reason::cannotRead || file.reason == Reason::notUtf8 || file.reason == Reason::notProfile)
            continue;
        if (file.reason != Reason::tooManyFiles) {
            logLine("Host", "Left out profile file " + file.path + ": " + reasonText(file.reason));
            continue;
        }
        // Thousands of them make one line, not thousands.
        if (beyond++ > 0)
            beyondCount += ", ";
        if (beyondCount.size() < kMaxLogLineBytes)
            beyondCount += QFileInfo(QString::fromStdString(file.path)).fileName().toStdString();
    }
    if (beyond > 0)
        logLine("Host", "Left out " + std::to_string(beyond) + " profile file(s) beyond the first "
                            + std::to_string(kMaxProfileFiles) + " of " + m_folder.toStdString() + ": " + beyondCount);
    if (m_reportLeftOut)
        m_reportLeftOut(fresh);
}

int ProfileFolderSync::applyScan(ProfileFolderScan scan)
{
    if (!scan.folderExists)
        return 0;
    m_knownFiles = scan.listed;
    watchFiles(m_knownFiles);
    reportLeftOut(scan);
    ProfileFolderReload result;
    std::set<std::string> ids;
    std::map<QString, Profile> good;
    std::map<QString, std::pair<qint64, qint64>> failures;
    // A file still there keeps the profile it gave last time: caught mid-save, or left out for a
    // bound, it is not gone.
    const auto keepLastGood = [&](const QString &path) {
        if (auto last = m_lastGoodByPath.find(path); last != m_lastGoodByPath.end()) {
            good[path] = last->second;
            ids.insert(last->second.id);
        }
    };
    for (ProfileFolderScan::File &file : scan.files) {
        if (file.profile) {
            good[file.path] = *file.profile;
            ids.insert(file.profile->id);
            result.loaded.push_back(std::move(*file.profile));
            ++result.loadedCount;
            continue;
        }
        // Once per file until it changes: a folder of broken files must not fill the log at
        // every reload.
        if (auto logged = m_loggedFailures.find(file.path);
            logged == m_loggedFailures.end() || logged->second != file.stamp)
            logLine("Host", "Failed to load profile from " + file.path.toStdString() + ": " + file.failure);
        failures[file.path] = file.stamp;
        keepLastGood(file.path);
    }
    m_loggedFailures = std::move(failures);
    for (const LeftOutProfileFile &file : scan.leftOut)
        keepLastGood(QString::fromStdString(file.path));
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
