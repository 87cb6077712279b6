// The phone's secrets in the desktop's real credential store (a keyring on a session bus of the
// test's own, tests/support/with-keyring.sh); skipped without one.

#include "app/data_folder.h"
#include "infrastructure/credentials/keychain_credential_store.h"
#include "infrastructure/persistence/mobile_storage.h"

#include "shared/runtime/timer_source.h"
#include "state/mobile_state.h"

#include "infrastructure/persistence/mobile_storage_parts.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace bruneld::test {
namespace {

class PhoneKeyringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("BRUNELD_TEST_KEYRING") != QStringLiteral("1"))
            GTEST_SKIP() << "no keyring of the test's own (run through with-keyring.sh)";
    }

    // One start of a phone whose data folder is `folder` (nothing: the default folder).
    static std::unique_ptr<MobileStorage> start(const QTemporaryDir &files, std::optional<QString> folder)
    {
        auto storage =
            std::make_unique<MobileStorage>(files.filePath(QStringLiteral("phone.ini")), files.path(),
                                            std::make_shared<KeychainCredentialStore>(phoneCredentialService(folder)));
        runTask(storage->open());
        return storage;
    }
};

TEST_F(PhoneKeyringTest, EachDataFolderKeepsItsOwnSecretsAndTheyReadTheSameEveryTime)
{
    const HostIdentity host{"host-001", "desk"};
    QTemporaryDir defaultFiles, otherFiles;
    const QString otherFolder = otherFiles.path();
    {
        auto first = start(defaultFiles, std::nullopt);
        runTask(first->saveHostConnection(host.id, host.name, "http://10.0.0.2:9876"));
        runTask(first->saveDeviceToken("tok-first"));
        runTask(first->saveDeviceSecret(host, "secret-first"));
        ASSERT_TRUE(first->secretsPersist()) << MobileStorageParts::lastCredentialError(*first);

        // A second phone on the same desktop with a folder of its own finds nothing of the first's.
        auto second = start(otherFiles, otherFolder);
        EXPECT_EQ(second->deviceToken(), std::nullopt);
        EXPECT_EQ(runTask(second->deviceSecret(host)), std::nullopt);
        runTask(second->saveHostConnection(host.id, host.name, "http://10.0.0.2:9876"));
        runTask(second->saveDeviceToken("tok-second"));
        runTask(second->saveDeviceSecret(host, "secret-second"));
        ASSERT_TRUE(second->secretsPersist()) << MobileStorageParts::lastCredentialError(*second);
    }
    // Each starts again and reads its own, as often as a reconnect asks.
    auto first = start(defaultFiles, std::nullopt);
    auto second = start(otherFiles, otherFolder);
    EXPECT_EQ(first->deviceToken(), "tok-first");
    EXPECT_EQ(second->deviceToken(), "tok-second");
    for (int reconnect = 0; reconnect < 3; ++reconnect) {
        SCOPED_TRACE(reconnect);
        EXPECT_EQ(runTask(first->deviceSecret(host)), "secret-first");
        EXPECT_EQ(runTask(second->deviceSecret(host)), "secret-second");
    }
}

// Run on a keyring of its own: it locks the keyring and leaves it locked.
class PhoneKeyringLockedTest : public PhoneKeyringTest
{
protected:
    // What Reconnect tells when the stored host has no pairing token to read.
    static SessionEndNotice::Reason reconnectWithout(MobileStorage &storage)
    {
        ManualTimerSource timers;
        MobileState phone(std::nullopt, storage.loadLastHost(), {}, SyncRevision{}, timers);
        phone.setStorage(&storage);
        runTask(phone.reconnectToLastHost());
        EXPECT_EQ(phone.status(), ConnectionStatus::connected) << "no attempt was made";
        return phone.lastSessionEnd() ? phone.lastSessionEnd()->reason : SessionEndNotice::Reason::lost;
    }

    static void lockTheKeyring()
    {
        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(
            QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(lock, QDBus::Block, 10000);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
};

TEST_F(PhoneKeyringLockedTest, AMissingKeyAndALockedKeyringAreToldApart)
{
    const HostIdentity host{"host-001", "desk"};
    QTemporaryDir keptFiles, emptyFiles;
    {
        auto kept = start(keptFiles, std::nullopt);
        runTask(kept->saveHostConnection(host.id, host.name, "http://127.0.0.1:9"));
        runTask(kept->saveDeviceToken("tok-kept"));
        ASSERT_TRUE(kept->secretsPersist()) << MobileStorageParts::lastCredentialError(*kept);
    }
    // A working keyring that holds no token for this phone: the key is missing.
    auto empty = start(emptyFiles, emptyFiles.path());
    runTask(empty->saveHostConnection(host.id, host.name, "http://127.0.0.1:9"));
    EXPECT_TRUE(empty->secretsPersist());
    EXPECT_EQ(reconnectWithout(*empty), SessionEndNotice::Reason::noPairingKey);

    // Locked, it answers as if it held nothing: the phone asks it, and tells the lock.
    lockTheKeyring();
    auto locked = start(keptFiles, std::nullopt);
    EXPECT_EQ(locked->deviceToken(), std::nullopt);
    EXPECT_FALSE(locked->secretsPersist());
    EXPECT_EQ(reconnectWithout(*locked), SessionEndNotice::Reason::credentialStoreLocked);
}

TEST(PhoneCredentialServiceTest, TheDefaultFolderKeepsTheOldNameAndAnotherFolderNamesItself)
{
    EXPECT_EQ(phoneCredentialService(std::nullopt), QStringLiteral("Bruneld phone"));
    EXPECT_EQ(phoneCredentialService(QStringLiteral("/tmp/phone-2")), QStringLiteral("Bruneld phone (/tmp/phone-2)"));
}

} // namespace
} // namespace bruneld::test
