/*
 * Checks the phone's storage by what it leaves behind: host keys in an INI file, secrets in a
 * credential store and profiles as JSON files. Tests look at these directly and also through a
 * second storage opened on the same folders, which plays the part of a new start. Profile files
 * are queued for a writer, so MobileStorageParts::flush has to run before one is read. Where a
 * MobileState is attached, pairing or page turns drive the storage instead of direct calls.
 */
#include "infrastructure/persistence/mobile_storage.h"

#include "state/mobile/mobile_fixture.h"
#include "state/mobile/scripted_host.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

Profile profile(const std::string &id)
{
    Profile made;
    made.id = id;
    made.name = "Deck " + id;
    made.updatedAt = fromEpochMs(1'700'000'000'000);
    return made;
}

// A file that is missing or cannot be opened gives an empty array, just as an empty file does.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(MobileStorageTest, KeepsHostKeysInTheIniFileAndTheTokenInTheCredentialStoreOnly)
{
    PhoneFolders folders;
    auto storage = folders.openStorage();
    const std::string id = storage->deviceId();
    // The pattern is a random (version 4) UUID behind "mob-": the third group starts with 4 and
    // the fourth with 8, 9, a or b.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^mob-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
            .match(QString::fromStdString(id))
            .hasMatch())
        << id;
    EXPECT_EQ(storage->deviceId(), id);
    runTask(storage->saveHostConnection("host-001", "desk", "http://10.0.0.2:9876"));
    runTask(storage->saveDeviceToken("tok-1"));
    runTask(storage->saveDeviceSecret({"host-001", "desk"}, "secret-1"));
    EXPECT_TRUE(storage->secretsPersist());

    // A separate settings object over the same file, opened while the storage is still alive, so
    // the values must already have left the storage's own hands.
    QSettings ini(folders.settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("host_id").toString(), "host-001");
    EXPECT_EQ(ini.value("host_name").toString(), "desk");
    EXPECT_EQ(ini.value("signaling_url").toString(), "http://10.0.0.2:9876");
    EXPECT_EQ(ini.value("device_id").toString().toStdString(), id);
    const QByteArray written = fileContent(folders.settingsFile());
    EXPECT_FALSE(written.contains("tok-1"));
    EXPECT_FALSE(written.contains("secret-1"));
    EXPECT_EQ(folders.credentials->held.at("device_token"), "tok-1");
    // The secret's key joins host id and host name. The lookup for "laptop" at the end therefore
    // finds nothing, although the host id is the same.
    EXPECT_EQ(folders.credentials->held.at("device_secret:host-001:desk"), "secret-1");

    // A new start reads it all back.
    storage.reset();
    auto again = folders.openStorage();
    EXPECT_EQ(again->deviceId(), id);
    EXPECT_EQ(again->loadLastHost(), (HostIdentity{"host-001", "desk"}));
    EXPECT_EQ(again->lastSignalingUrl(), "http://10.0.0.2:9876");
    EXPECT_EQ(again->deviceToken(), "tok-1");
    // Every reconnect of the run asks again: the secret is not used up by the first.
    for (int reconnect = 0; reconnect < 3; ++reconnect)
        EXPECT_EQ(runTask(again->deviceSecret({"host-001", "desk"})), "secret-1") << reconnect;
    EXPECT_EQ(runTask(again->deviceSecret({"host-001", "laptop"})), std::nullopt);
}

TEST(MobileStorageTest, OnlyOneHostKeyReadsAsNoHost)
{
    PhoneFolders folders;
    {
        QDir().mkpath(QFileInfo(folders.settingsFile()).absolutePath());
        // Lives in its own block because QSettings writes pending values at the latest when it is
        // destroyed, and the storage must find them when it opens.
        QSettings ini(folders.settingsFile(), QSettings::IniFormat);
        ini.setValue("host_id", "host-001");
    }
    auto storage = folders.openStorage();
    // With host_name missing the identity is incomplete, and it is reported as absent rather than
    // with an empty name.
    EXPECT_EQ(storage->loadLastHost(), std::nullopt);
    EXPECT_EQ(storage->lastSignalingUrl(), std::nullopt);
    EXPECT_EQ(storage->deviceToken(), std::nullopt);
}

TEST(MobileStorageTest, WithoutASecureStoreSecretsLiveForTheRunAndThePhoneStillPairs)
{
    LogCapture log;
    PhoneFolders folders;
    // Set before the storage is opened, since the check right after opening expects the outage to
    // be known already.
    folders.credentials->unavailable = true;
    auto storage = folders.openStorage();
    EXPECT_FALSE(storage->secretsPersist()); // known at start, for the settings' notice
    ManualTimerSource timers;
    ScriptedHost host;
    auto phone = startPhone(timers, storage.get());
    runTask(phone->connectToHost(PairingPayload{.hostId = "host-001",
                                                .hostName = "desk",
                                                .urls = {host.url()},
                                                .token = "tok-1",
                                                .expiresAt = timers.now() + 1h}));
    EXPECT_EQ(phone->status(), ConnectionStatus::waitingApproval);
    EXPECT_FALSE(storage->secretsPersist());
    EXPECT_EQ(storage->deviceToken(), "tok-1"); // in memory
    ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
    host.accept();
    ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone); }));
    EXPECT_EQ(runTask(storage->deviceSecret({"host-001", "desk"})), "secret-1");
    // Pairing worked and both secrets could be read, yet neither reached the credential store, and
    // the INI file must not serve as a substitute.
    EXPECT_TRUE(folders.credentials->held.empty());
    EXPECT_FALSE(fileContent(folders.settingsFile()).contains("tok-1"));
    EXPECT_FALSE(fileContent(folders.settingsFile()).contains("secret-1"));
}

TEST(MobileStorageTest, ARefusedPreferenceWriteIsLoggedAndThePairingGoesOn)
{
    LogCapture log;
    PhoneFolders folders;
    auto storage = folders.openStorage();
    // A folder in the place of the INI file: every sync fails.
    QFile::remove(folders.settingsFile());
    QDir().mkpath(folders.settingsFile());
    ManualTimerSource timers;
    ScriptedHost host;
    auto phone = startPhone(timers, storage.get());
    runTask(phone->connectToHost(PairingPayload{.hostId = "host-001",
                                                .hostName = "desk",
                                                .urls = {host.url()},
                                                .token = "tok-1",
                                                .expiresAt = timers.now() + 1h}));
    // The failed write happens on the way to this state. It may only be logged, and must not count
    // as a failed connection attempt.
    EXPECT_EQ(phone->status(), ConnectionStatus::waitingApproval);
    EXPECT_TRUE(log.containsPrefix("[Mobile] Could not store the host connection: "));
    EXPECT_FALSE(log.containsPrefix("[Mobile] connectToHost attempt failed"));
}

TEST(MobileStorageTest, TheBundleOfTheLastPageTurnIsRestoredByANewStart)
{
    PhoneFolders folders;
    ManualTimerSource timers;
    {
        auto storage = folders.openStorage();
        // Declared after the storage and so destroyed before it, which matters because the phone
        // is given only a raw pointer.
        MobileState phone(profile("b"), std::nullopt, {profile("a"), profile("b")}, SyncRevision{}, timers);
        phone.setStorage(storage.get());
        phone.nextPage(5);
        phone.nextPage(5);
        phone.nextPage(5);
        // The three turns lead from page 0 to page 3. Flushing makes sure the files hold the last
        // state, not one of the turns before it.
        MobileStorageParts::flush(*storage);
        const Json cached = Json::parse(fileContent(storage->cachedProfilePath()).toStdString());
        EXPECT_EQ(cached.value("id", ""), "b");
        EXPECT_EQ(cached.value("currentPageNumber", 0), 3);
        const Json bundle = Json::parse(fileContent(storage->profileBundlePath()).toStdString());
        EXPECT_EQ(bundle.value("version", 0), 1);
        EXPECT_EQ(bundle.value("activeProfileId", ""), "b");
        EXPECT_EQ(bundle.value("exportedAt", std::int64_t{0}), toEpochMs(timers.now()));
        EXPECT_FALSE(fileContent(storage->profileBundlePath()).contains('\n')); // compact
    }
    auto storage = folders.openStorage();
    ASSERT_TRUE(storage->loadProfileBundle(timers.now()).has_value());
    // Starts without profiles, so whatever it shows after restoring must have come from the stored
    // bundle.
    MobileState phone(std::nullopt, std::nullopt, {}, SyncRevision{}, timers);
    phone.setStorage(storage.get());
    phone.restoreStoredProfiles();
    ASSERT_EQ(phone.profiles().size(), 2u);
    EXPECT_EQ(phone.activeProfile()->id, "b");
    EXPECT_EQ(phone.activeProfile()->currentPageNumber, 3);
    // The active profile and its entry in the list must agree on the page, while profile a, which
    // was never turned, stays at 0.
    EXPECT_EQ(phone.profiles()[1]->currentPageNumber, 3);
    EXPECT_EQ(phone.profiles()[0]->currentPageNumber, 0);
}

TEST(MobileStorageTest, TheBundleNamesTheHostItsProfilesCameFrom)
{
    PhoneFolders folders;
    auto storage = folders.openStorage();
    auto a = std::make_shared<const Profile>(profile("a"));
    const std::optional<HostIdentity> hosts[] = {
        HostIdentity{"host-001", "desk"}, HostIdentity{"host-\"2\"", "デスク, {\"x\"}"}, // what the JSON must escape
        std::nullopt, // as an earlier version wrote it
    };
    for (const std::optional<HostIdentity> &host : hosts) {
        storage->saveProfileBundle({a}, "a", fromEpochMs(5), host);
        // Flushed in each round. Otherwise a later save to the same path could replace a queued
        // one, and that host would never be written and read back.
        MobileStorageParts::flush(*storage);
        const auto stored = storage->loadProfileBundle(TimePoint{});
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->host, host);
        ASSERT_EQ(stored->bundle.profiles.size(), 1u);
        EXPECT_EQ(stored->bundle.profiles[0].id, "a");
        EXPECT_EQ(stored->bundle.activeProfileId, "a");
        // The time comes from the stored bundle: the save gave 5 ms, while the load was passed a
        // default TimePoint.
        EXPECT_EQ(stored->bundle.exportedAt, fromEpochMs(5));
    }
}

TEST(MobileStorageTest, AnUnreadableBundleIsLoggedAndIgnored)
{
    LogCapture log;
    PhoneFolders folders;
    auto storage = folders.openStorage();
    QDir().mkpath(QFileInfo(storage->profileBundlePath()).absolutePath());
    QFile file(storage->profileBundlePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON breaks off inside the array, as a file cut short would. Closing the file afterwards
    // pushes the buffered bytes out before the load reads them.
    file.write("{\"profiles\": [");
    file.close();
    EXPECT_EQ(storage->loadProfileBundle(TimePoint{}), std::nullopt);
    EXPECT_TRUE(log.containsPrefix("[Mobile] Stored profiles ignored: "));
}

TEST(MobileStorageTest, ClearingRemovesBothFilesAndTheLatestWriteWins)
{
    PhoneFolders folders;
    auto storage = folders.openStorage();
    auto a = std::make_shared<const Profile>(profile("a"));
    auto b = std::make_shared<const Profile>(profile("b"));
    // Even rounds make b active and odd rounds a. The last round has i = 19, so 19 is the export
    // time that must remain in the file.
    for (int i = 0; i < 20; ++i)
        storage->saveProfileBundle({a, b}, i % 2 ? "a" : "b", fromEpochMs(i));
    storage->cacheProfile(b);
    MobileStorageParts::flush(*storage);
    EXPECT_EQ(Json::parse(fileContent(storage->profileBundlePath()).toStdString()).value("exportedAt", -1), 19);
    // One call has to remove both the bundle and the separately cached profile. The removal is
    // checked only after another flush.
    storage->clearProfileBundle();
    MobileStorageParts::flush(*storage);
    EXPECT_FALSE(QFile::exists(storage->profileBundlePath()));
    EXPECT_FALSE(QFile::exists(storage->cachedProfilePath()));
}

} // namespace
} // namespace bruneld::test
