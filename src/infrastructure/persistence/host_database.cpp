#include "infrastructure/persistence/host_database.h"

#include "infrastructure/persistence/host_database_schema.h"
#include "infrastructure/persistence/host_store.h"

#include "shared/runtime/log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <chrono>

namespace bruneld {

namespace {

QString filePathIn(QString appDataFolder)
{
    // AppDataLocation is the per-user, per-application folder that is kept across runs
    // (%APPDATA%\<app> on Windows, ~/.local/share/<app> on Linux): the platform's
    // application-support folder.
    if (appDataFolder.isEmpty())
        appDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(appDataFolder).filePath(QStringLiteral("quillet/quillet.db"));
}

} // namespace

HostDatabase::HostDatabase(QString appDataFolder) : m_filePath(filePathIn(std::move(appDataFolder))) {}

HostDatabase::~HostDatabase() = default;

HostStore &HostDatabase::store()
{
    if (!m_store)
        throw DatabaseError("The host database is not open");
    if (m_reconnect) {
        // A connection that met a write fault can stay stuck in it (opened read-only, say) after
        // the folder is fine again; a new one sees the folder as it is now.
        m_store->closeConnection();
        m_store->replaceConnection(openConnection(m_filePath));
        m_reconnect = false;
        logLine("Host", "Opened the host database again");
    }
    return *m_store;
}

sqlite::Connection HostDatabase::openConnection(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError("Could not create the folder " + folder.toStdString(), SQLITE_CANTOPEN);
    const std::string file = QDir::toNativeSeparators(path).toStdString();
    try {
        sqlite::Connection connection = sqlite::Connection::open(file);
        // Another program reading the file (a backup, a database browser) holds its lock only
        // briefly: a save waits for it rather than fail, well within the wait at exit.
        connection.setBusyTimeout(std::chrono::seconds(3));
        prepareHostSchema(connection, file);
        // The host rewrites every profile after each change. A write-ahead log keeps each
        // commit atomic across a crash without a disk flush per save; only a power cut can
        // lose the last commits, never half of one.
        connection.execute("PRAGMA journal_mode = WAL");
        connection.execute("PRAGMA synchronous = NORMAL");
        return connection;
    } catch (const DatabaseError &error) {
        throw DatabaseError("Could not open the host database " + file + ": " + error.what(), error.code(),
                            error.isNewerVersion());
    }
}

QCoro::Task<> HostDatabase::open()
{
    auto job = [this, path = m_filePath] {
        if (m_store)
            throw DatabaseError("The host database is already open");
        // Fails early, with a clear message, when the SQLite library itself is unusable.
        sqlite::Connection::open(":memory:");
        m_store = std::make_unique<HostStore>(openConnection(path));
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<std::vector<Device>> HostDatabase::loadDevices()
{
    auto job = [this] { return guarded([&](HostStore &store) { return store.loadDevices(); }); };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<std::vector<std::string>> HostDatabase::unreadableDeviceIds()
{
    auto job = [this]() -> std::vector<std::string> {
        return guarded([&](HostStore &store) { return store.unreadableDeviceIds(); });
    };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<std::vector<Profile>> HostDatabase::loadProfiles()
{
    auto job = [this] { return guarded([&](HostStore &store) { return store.loadProfiles(); }); };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<> HostDatabase::saveDevice(Device device)
{
    auto job = [this, device = std::move(device)] {
        return guarded([&](HostStore &store) { return store.saveDevice(device); });
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<> HostDatabase::saveProfile(Profile profile)
{
    auto job = [this, profile = std::move(profile)] {
        return guarded([&](HostStore &store) { return store.saveProfile(profile); });
    };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<> HostDatabase::deleteDevice(std::string id)
{
    auto job = [this, id = std::move(id)] { return guarded([&](HostStore &store) { return store.deleteDevice(id); }); };
    co_await m_worker.run(std::move(job));
}

QCoro::Task<> HostDatabase::deleteProfile(std::string id)
{
    auto job = [this, id = std::move(id)] {
        return guarded([&](HostStore &store) { return store.deleteProfile(id); });
    };
    co_await m_worker.run(std::move(job));
}

} // namespace bruneld
