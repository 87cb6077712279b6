/*
 * Loads TLS identities from files in a temporary folder and compares the returned key, certificate
 * and fingerprint with what is on disk. One test takes a single file through its life: made, read
 * again, narrowed after its permissions were widened, and made anew after removal. The other cuts
 * and joins the text of two real identities into unusable files, and expects an exception and
 * unchanged bytes for each. The helpers read mode bits and content directly from the file, so the
 * checks do not depend on the code under test.
 */
#include "infrastructure/signaling/tls_identity.h"

#include "infrastructure/signaling/transport_error.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace bruneld {
namespace {

// The mask drops the file type bits that stat also reports, so the result compares directly with
// 0600. The structure starts zeroed: if stat fails, the result is 0 besides the recorded failure.
unsigned modeOf(const QString &file)
{
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    return status.st_mode & 0777u;
}

QByteArray contentOf(const QString &file)
{
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

TEST(TlsIdentityTest, IsMadeOnceOwnerOnlyAndKeptAcrossStartsUntilItIsMissing)
{
    test::LogCapture log;
    QTemporaryDir folder;
    // The subfolder does not exist yet, so making the identity has to create it as well.
    const QString file = folder.filePath(QStringLiteral("quillet/signaling_identity.pem"));

    const TlsIdentity made = loadOrCreateTlsIdentity(file);
    EXPECT_FALSE(made.key.isNull());
    EXPECT_EQ(made.key.algorithm(), QSsl::Ec);
    EXPECT_EQ(made.fingerprint.size(), 64u);
    EXPECT_EQ(made.fingerprint, made.certificate.digest(QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(made.fingerprint, certificateFingerprint(made.certificate));
    EXPECT_TRUE(made.certificate.isSelfSigned());
    EXPECT_EQ(modeOf(file), 0600u);
    // No file with the added suffix may stay beside the finished one, since it could hold a copy
    // of the private key.
    EXPECT_FALSE(QFile::exists(file + ".new"));
    EXPECT_EQ(log.countPrefix("[Server] Made a new signaling certificate: "), 1);
    // Kept to prove later that repeated loads leave the file byte for byte the same, which equal
    // fingerprints alone would not show.
    const QByteArray written = contentOf(file);

    // Later starts read the same one and write nothing.
    for (int start = 0; start < 2; ++start) {
        const TlsIdentity again = loadOrCreateTlsIdentity(file);
        EXPECT_EQ(again.fingerprint, made.fingerprint);
        EXPECT_EQ(again.key.toDer(), made.key.toDer());
    }
    EXPECT_EQ(contentOf(file), written);
    EXPECT_EQ(log.countPrefix("[Server] Made a new signaling certificate: "), 1);

    // A copy someone made readable to others is narrowed again, and keeps its certificate.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    // The load comes before the mode check because loading is what narrows the permissions.
    EXPECT_EQ(loadOrCreateTlsIdentity(file).fingerprint, made.fingerprint);
    EXPECT_EQ(modeOf(file), 0600u);

    // Only a missing file is made anew, with a new key.
    ASSERT_TRUE(QFile::remove(file));
    const TlsIdentity remade = loadOrCreateTlsIdentity(file);
    // A client pinned to the old fingerprint would no longer match, which is why a removed file is
    // the one case that leads to a new identity here.
    EXPECT_NE(remade.fingerprint, made.fingerprint);
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(TlsIdentityTest, AFileThatCannotBeUsedIsRefusedAndLeftAsItIs)
{
    QTemporaryDir folder;
    const QString donor = folder.filePath(QStringLiteral("donor.pem"));
    (void)loadOrCreateTlsIdentity(donor);
    const QByteArray pem = contentOf(donor);
    const qsizetype certificateAt = pem.indexOf("-----BEGIN CERTIFICATE-----");
    // The key stands before the certificate, and this position is where the two are cut apart. A
    // result of -1 must stop the test, because left(-1) would return the whole text and the "key
    // alone" row would be a usable file.
    ASSERT_GT(certificateAt, 0);
    const QString other = folder.filePath(QStringLiteral("other.pem"));
    (void)loadOrCreateTlsIdentity(other);
    const QByteArray otherPem = contentOf(other);

    struct Row
    {
        const char *name;
        QByteArray content;
    };
    // Most rows are built from valid parts so that one thing is wrong at a time. In the mismatched
    // row both halves are well formed but belong to different identities; in the last, a usable
    // identity is followed by 71680 filler bytes.
    const Row rows[] = {
        {"not PEM", "hello"},
        {"the key alone", pem.left(certificateAt)},
        {"the certificate alone", pem.mid(certificateAt)},
        {"a key of another certificate",
         otherPem.left(otherPem.indexOf("-----BEGIN CERTIFICATE-----")) + pem.mid(certificateAt)},
        {"too large", pem + QByteArray(70 * 1024, '#')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = folder.filePath(QStringLiteral("damaged.pem"));
        QFile out(file);
        // The same name serves every row, so the previous content is cut off first. Closing before
        // the load puts the new bytes on disk.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(row.content);
        out.close();
        EXPECT_THROW((void)loadOrCreateTlsIdentity(file), TransportError);
        EXPECT_EQ(contentOf(file), row.content);
    }
}

} // namespace
} // namespace bruneld
