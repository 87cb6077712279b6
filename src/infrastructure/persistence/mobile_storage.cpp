/*
 * Keeps the phone's state in three places: small preferences in an INI file through QSettings,
 * pairing secrets in the credential store, and profiles as JSON files written by a background
 * LatestFileWriter. open has to run first, because until then preferences read as absent and
 * writing them throws. Secrets are held in m_secrets, which is consulted before the credential
 * store, so they work for the current run even where no store is available. m_secretsPersist and
 * m_lastCredentialError tell whether they will outlast it. Profile saves return before the file is
 * written; flush waits for them.
 */
#include "infrastructure/persistence/mobile_storage.h"

#include "domain/json.h"
#include "domain/strict_json.h"
#include "infrastructure/credentials/credential_store.h"
#include "shared/runtime/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <exception>

namespace bruneld {

namespace {

constexpr char kTag[] = "Mobile";
// A bundle file larger than this is not the phone's own writing: it is not read.
constexpr qint64 kMaxProfileFileBytes = 256LL * 1024 * 1024;

} // namespace

// Without a credential store the object still works, but secrets live in m_secrets alone and are
// gone after this run.
MobileStorage::MobileStorage(QString settingsFile, QString dataFolder, std::shared_ptr<CredentialStore> credentials)
    : m_settingsFile(std::move(settingsFile))
    , m_dataFolder(std::move(dataFolder))
    , m_credentials(std::move(credentials))
{
    if (!m_credentials)
        m_secretsPersist = false;
}

// Blocks until the queued profile writes are done, so a save made just before shutdown is not
// lost.
MobileStorage::~MobileStorage()
{
    m_writer.flush();
}

QString MobileStorage::profileBundlePath() const
{
    return m_dataFolder + QLatin1Char('/') + QLatin1String(profileBundleFile);
}

QString MobileStorage::cachedProfilePath() const
{
    return m_dataFolder + QLatin1Char('/') + QLatin1String(cachedProfileFile);
}

// Made of id and name: host "h1" called "Desk" gives "device_secret:h1:Desk". A host that changes
// its name gets a new key, and a secret saved under the old name is not found under it.
std::string MobileStorage::secretKey(const HostIdentity &host)
{
    return "device_secret:" + host.id + ":" + host.name;
}

QCoro::Task<void> MobileStorage::open()
{
    QDir().mkpath(QFileInfo(m_settingsFile).absolutePath());
    auto settings = std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError)
        throw MobileStorageError("the preference file " + m_settingsFile.toStdString() + " cannot be read");
    // Taken over only after the status check, so after a failed open the store still counts as not
    // open.
    m_settings = std::move(settings);
    if (!m_credentials)
        co_return;
    // Only the device token and the secret of the last host are fetched ahead; deviceSecret
    // fetches those of other hosts when asked. The host is known only once the settings are open,
    // so this cannot come earlier.
    std::vector<std::string> keys{deviceTokenKey};
    if (const std::optional<HostIdentity> host = loadLastHost())
        keys.push_back(secretKey(*host));
    for (const std::string &key : keys) {
        const CredentialReadResult result = co_await m_credentials->read(key);
        if (result.status == CredentialStatus::ok)
            m_secrets[key] = result.value;
        else if (result.status == CredentialStatus::unavailable) {
            // Only an unavailable store clears the flag. A key that simply has no entry is normal,
            // on a first start for example, and leaves no trace here.
            m_secretsPersist = false;
            m_lastCredentialError = result.error;
        }
    }
}

// Returns nothing both for a missing key and for a store that is not open. A stored empty string
// does come back, as an empty string.
std::optional<std::string> MobileStorage::text(const char *key) const
{
    if (!m_settings)
        return std::nullopt;
    const QVariant value = m_settings->value(QLatin1String(key));
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void MobileStorage::writeSettings(const std::map<const char *, std::string> &values)
{
    if (!m_settings)
        throw MobileStorageError("the preference store is not open");
    for (const auto &[key, value] : values)
        m_settings->setValue(QLatin1String(key), QString::fromStdString(value));
    // setValue only changes QSettings' memory. The sync pushes the values to the file, and only
    // after it does the status say whether the write succeeded.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw MobileStorageError("the preference file " + m_settingsFile.toStdString() + " refused the write");
}

// Makes an id on first use, "mob-" followed by a lowercase UUID, and returns the stored one from
// then on. A failed write is logged and not thrown, so the caller gets an id in any case; before
// open each call would make a different one.
std::string MobileStorage::deviceId()
{
    if (const std::optional<std::string> stored = text(deviceIdKey); stored && !stored->empty())
        return *stored;
    const std::string made = "mob-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    try {
        writeSettings({{deviceIdKey, made}});
    } catch (const MobileStorageError &error) {
        logLine(kTag, std::string("Could not store the device id: ") + error.what());
    }
    return made;
}

// Takes both strings by value because the coroutine may go on after the caller's own have gone.
// The value enters m_secrets before the first wait, so a reader sees it at once, whatever the
// credential store answers.
QCoro::Task<void> MobileStorage::writeSecret(std::string key, std::string value)
{
    m_secrets[key] = value;
    if (!m_credentials)
        co_return;
    const CredentialReadResult result = co_await m_credentials->write(std::move(key), std::move(value));
    if (result.status != CredentialStatus::ok) {
        // Never a plain-text fallback: the value stays in memory for this run.
        m_secretsPersist = false;
        m_lastCredentialError = result.error;
        logLine(kTag, "No secure store: the pairing secrets are kept for this run only (" + result.error + ")");
    } else {
        // Set again on success, so a store that was locked or missing earlier counts as usable
        // once a write goes through.
        m_secretsPersist = true;
    }
}

QCoro::Task<void> MobileStorage::saveDeviceToken(std::string token)
{
    co_await writeSecret(deviceTokenKey, std::move(token));
}

std::optional<std::string> MobileStorage::deviceToken() const
{
    const auto found = m_secrets.find(deviceTokenKey);
    if (found == m_secrets.end())
        return std::nullopt;
    return found->second;
}

// For a token that open could not read because the store was unavailable at the time. A token
// already in memory is returned without asking the store, so this does not notice a change made
// there.
QCoro::Task<std::optional<std::string>> MobileStorage::reloadDeviceToken()
{
    if (std::optional<std::string> known = deviceToken())
        co_return known;
    if (!m_credentials)
        co_return std::nullopt;
    const CredentialReadResult result = co_await m_credentials->read(deviceTokenKey);
    if (result.status == CredentialStatus::unavailable) {
        m_secretsPersist = false;
        m_lastCredentialError = result.error;
    }
    // A missing entry gives nothing too, but leaves m_secretsPersist alone: the store did answer.
    if (result.status != CredentialStatus::ok)
        co_return std::nullopt;
    m_secretsPersist = true;
    m_secrets[deviceTokenKey] = result.value;
    co_return result.value;
}

QCoro::Task<void> MobileStorage::saveDeviceSecret(HostIdentity host, std::string secret)
{
    co_await writeSecret(secretKey(host), std::move(secret));
}

// Looks in memory first, then in the store, and remembers what it finds. Absent and unavailable
// look the same to the caller, and neither touches m_secretsPersist.
QCoro::Task<std::optional<std::string>> MobileStorage::deviceSecret(HostIdentity host)
{
    const std::string key = secretKey(host);
    if (const auto found = m_secrets.find(key); found != m_secrets.end())
        co_return std::string(found->second); // a copy: co_return of an lvalue moves from it
    if (!m_credentials)
        co_return std::nullopt;
    const CredentialReadResult result = co_await m_credentials->read(key);
    if (result.status != CredentialStatus::ok)
        co_return std::nullopt;
    // emplace does not overwrite: a secret saved for this host while the read was waiting stays in
    // the map.
    m_secrets.emplace(key, result.value);
    co_return result.value;
}

QCoro::Task<void> MobileStorage::saveHostConnection(std::string hostId, std::string hostName, std::string signalingUrl,
                                                    std::string fingerprint)
{
    // The four values go out with a single sync. A MobileStorageError thrown here reaches the
    // caller when it awaits the task.
    writeSettings({{hostIdKey, hostId},
                   {hostNameKey, hostName},
                   {signalingUrlKey, signalingUrl},
                   {hostFingerprintKey, fingerprint}});
    co_return;
}

std::string MobileStorage::lastHostFingerprint() const
{
    return text(hostFingerprintKey).value_or("");
}

std::optional<std::string> MobileStorage::lastSignalingUrl() const
{
    return text(signalingUrlKey);
}

// Needs both parts, since secretKey is built from id and name together.
std::optional<HostIdentity> MobileStorage::loadLastHost() const
{
    const std::optional<std::string> id = text(hostIdKey);
    const std::optional<std::string> name = text(hostNameKey);
    if (!id || !name)
        return std::nullopt;
    return HostIdentity{.id = *id, .name = *name};
}

// Captures everything the worker needs by value. The profiles are shared and const, so the worker
// can read them without a copy. A later save replaces one that has not started yet.
void MobileStorage::saveProfileBundle(std::vector<std::shared_ptr<const Profile>> profiles,
                                      std::optional<std::string> activeProfileId, TimePoint exportedAt,
                                      std::optional<HostIdentity> host)
{
    m_writer.write(profileBundlePath(),
                   [profiles = std::move(profiles), activeProfileId = std::move(activeProfileId), exportedAt,
                    host = std::move(host)]() -> std::optional<std::string> {
                       // From the shared profiles: a copy of a whole workspace would only be
                       // thrown away again.
                       std::string text = ProfileBundle::toJsonString(1, exportedAt, activeProfileId, profiles);
                       if (host) {
                           // Put in front of the bundle's own keys, which always follow: the
                           // text of a large bundle is not parsed again for two keys.
                           const std::string keys =
                               strict::compactText(Json{{bundleHostIdKey, host->id}, {bundleHostNameKey, host->name}});
                           // Drops the braces of the small object and adds a comma:
                           // {"a":"x","b":"y"} put into {"c":1} gives {"a":"x","b":"y","c":1}.
                           // This relies on the bundle's text starting with the brace and having
                           // at least one key of its own.
                           text.insert(1, keys.substr(1, keys.size() - 2) + ",");
                       }
                       return text;
                   });
}

// The profile must not be null: the worker dereferences it later, away from the caller.
void MobileStorage::cacheProfile(std::shared_ptr<const Profile> profile)
{
    m_writer.write(cachedProfilePath(),
                   [profile = std::move(profile)]() -> std::optional<std::string> { return profile->toJson().dump(); });
}

// Queued like the writes, and each removal takes the place of a write still waiting for the same
// path, so an older save cannot bring the file back.
void MobileStorage::clearProfileBundle()
{
    m_writer.remove(cachedProfilePath());
    m_writer.remove(profileBundlePath());
}

// Reads the file directly and does not wait for the writer, so a save still in the queue is not
// seen without a flush. A missing file gives nothing silently; other failures are logged and also
// give nothing, so the caller can start without stored profiles.
std::optional<MobileStorage::StoredProfiles> MobileStorage::loadProfileBundle(TimePoint now) const
{
    QFile file(profileBundlePath());
    if (!file.exists())
        return std::nullopt;
    // Checked before readAll, which would load the whole file into memory.
    if (file.size() > kMaxProfileFileBytes) {
        logLine(kTag,
                "Stored profiles ignored: the file is larger than " + std::to_string(kMaxProfileFileBytes) + " bytes");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(kTag, "Stored profiles ignored: " + file.errorString().toStdString());
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    try {
        const Json map =
            strict::parseObject(std::string_view(content.constData(), std::size_t(content.size())), "ProfileBundle");
        StoredProfiles stored{.bundle = ProfileBundle::fromJson(map, now), .host = std::nullopt};
        // Returns a pointer into map, or null when the key is missing or not a string. The host is
        // restored only if both keys pass; otherwise the bundle is still returned, just without a
        // host.
        const auto text = [&](const char *key) -> const Json * {
            const auto found = map.find(key);
            return found != map.end() && found->is_string() ? &*found : nullptr;
        };
        if (const Json *id = text(bundleHostIdKey), *name = text(bundleHostNameKey); id && name)
            stored.host = HostIdentity{.id = id->get<std::string>(), .name = name->get<std::string>()};
        return stored;
    } catch (const std::exception &error) {
        logLine(kTag, std::string("Stored profiles ignored: ") + error.what());
        return std::nullopt;
    }
}

// Blocks the calling thread until each write queued so far is on disk or has failed and been
// logged.
void MobileStorage::flush()
{
    m_writer.flush();
}

} // namespace bruneld
