#pragma once

// What the phone remembers between runs: the last host it paired with (id, name, the signaling
// URL that answered), its own device id, the pairing token and the device secrets each host
// handed it, and the profiles it last received.
//
// Where: host and device keys in the phone's preference file; the token and the secrets in the
// protected credential store only (without one they live for this run, never in plain text);
// the profiles as JSON files in the data folder, written atomically on a worker thread.
//
// Threads: GUI thread only; the profile files are written on the writer's own thread.

#include "domain/epoch_time.h"
#include "domain/host_identity.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "infrastructure/persistence/latest_file_writer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QSettings;

namespace bruneld {

class CredentialStore;

// The preference store could not be opened or refused a write.
class MobileStorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class MobileStorage final
{
public:
    static constexpr const char *deviceTokenKey = "device_token";
    static constexpr const char *hostIdKey = "host_id";
    static constexpr const char *hostNameKey = "host_name";
    static constexpr const char *signalingUrlKey = "signaling_url";
    static constexpr const char *hostFingerprintKey = "host_fingerprint";
    static constexpr const char *deviceIdKey = "device_id";
    static constexpr const char *profileBundleFile = "phone/profile_bundle.json";
    static constexpr const char *cachedProfileFile = "phone/cached_profile.json";
    // The keys of the bundle file that name the host its profiles came from.
    static constexpr const char *bundleHostIdKey = "hostId";
    static constexpr const char *bundleHostNameKey = "hostName";

    // settingsFile: the phone's INI file; dataFolder: where the "phone" folder of profile files
    // goes. The credential store may be null: then no secret outlives the run.
    MobileStorage(QString settingsFile, QString dataFolder, std::shared_ptr<CredentialStore> credentials);
    // Waits for the profile files still being written.
    ~MobileStorage();

    // Opens the preference file and reads the pairing token and the last host's device secret
    // from the credential store. Throws MobileStorageError when the file cannot be used.
    QCoro::Task<void> open();

    // False once the credential store failed to answer or refused: the token and the secrets
    // are then kept for this run only.
    bool secretsPersist() const { return m_secretsPersist; }

    // "device_id", made on the first call of a fresh store ("mob-" and a version-4 UUID).
    std::string deviceId();

    // The pairing token of the last scanned code; the store's failure keeps it in memory.
    QCoro::Task<void> saveDeviceToken(std::string token);
    std::optional<std::string> deviceToken() const;
    // Asks the credential store for the token again (it may have been unlocked since open());
    // nothing when it still does not give one.
    QCoro::Task<std::optional<std::string>> reloadDeviceToken();

    // The secret a host handed this phone, kept per host id and name.
    QCoro::Task<void> saveDeviceSecret(HostIdentity host, std::string secret);
    QCoro::Task<std::optional<std::string>> deviceSecret(HostIdentity host);

    // Writes "host_id", "host_name", "signaling_url" and "host_fingerprint" (the host's
    // certificate as pinned; "" for a host reached in plain); throws MobileStorageError when
    // refused.
    QCoro::Task<void> saveHostConnection(std::string hostId, std::string hostName, std::string signalingUrl,
                                         std::string fingerprint = {});
    std::optional<std::string> lastSignalingUrl() const;
    // "" when the last host was not pinned.
    std::string lastHostFingerprint() const;
    // Both host keys present, else nothing.
    std::optional<HostIdentity> loadLastHost() const;

    // Queued for the writer; the JSON is made there from the shared, immutable profiles, and
    // only the latest of a burst is written. `host` is the host they came from, kept in the same
    // file: the last host stored may be one that never sent any.
    void saveProfileBundle(std::vector<std::shared_ptr<const Profile>> profiles,
                           std::optional<std::string> activeProfileId, TimePoint exportedAt,
                           std::optional<HostIdentity> host = std::nullopt);
    void cacheProfile(std::shared_ptr<const Profile> profile);
    void clearProfileBundle();
    struct StoredProfiles
    {
        ProfileBundle bundle;
        // Nothing for a file that does not name its host (an earlier version wrote none).
        std::optional<HostIdentity> host;
    };
    // The bundle last written; nothing when absent or unreadable (logged).
    std::optional<StoredProfiles> loadProfileBundle(TimePoint now) const;
    // Called on the writer's thread after each profile file that could not be written.
    void setWriteFailureHandler(std::function<void()> handler) { m_writer.setFailureHandler(std::move(handler)); }

    QString profileBundlePath() const;
    QString cachedProfilePath() const;

private:
    // The tests' reads of the inner parts, and their wait for the profile files.
    friend struct MobileStorageParts;
    const std::string &lastCredentialError() const { return m_lastCredentialError; }
    // Returns once the queued profile files are on disk.
    void flush();

    static std::string secretKey(const HostIdentity &host);
    QCoro::Task<void> writeSecret(std::string key, std::string value);
    std::optional<std::string> text(const char *key) const;
    void writeSettings(const std::map<const char *, std::string> &values);

    QString m_settingsFile;
    QString m_dataFolder;
    std::shared_ptr<CredentialStore> m_credentials;
    std::unique_ptr<QSettings> m_settings;
    // What the credential store holds (or would hold), by key.
    std::map<std::string, std::string> m_secrets;
    bool m_secretsPersist = true;
    std::string m_lastCredentialError;
    LatestFileWriter m_writer{"Mobile"};
};

} // namespace bruneld
