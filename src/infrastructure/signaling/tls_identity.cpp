/*
 * Makes, stores and loads the self-signed certificate and key for signaling, and computes the
 * certificate's fingerprint. When no file exists, a new pair is written as PEM text and then read
 * back, so new and old identities pass the same checks. OpenSSL makes and parses the pair, Qt
 * types carry the result, and failures leave as TransportError. An existing file is never
 * replaced, since a new certificate would have another fingerprint.
 */
#include "infrastructure/signaling/tls_identity.h"

#include "infrastructure/signaling/transport_error.h"
#include "shared/runtime/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace bruneld {

namespace {

constexpr char tlsTag[] = "Server";
// The phone compares the fingerprint and nothing else; the dates only have to be valid X.509.
constexpr long kValidityDays = 20 * 365;
// A file this large is no identity of ours.
constexpr qint64 kMaxFileBytes = 64 * 1024;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct FreeBio
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct FreeKey
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct FreeX509
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct FreeBignum
{
    void operator()(BIGNUM *number) const { BN_free(number); }
};
using BioPtr = std::unique_ptr<BIO, FreeBio>;
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;
using X509Ptr = std::unique_ptr<X509, FreeX509>;
using BignumPtr = std::unique_ptr<BIGNUM, FreeBignum>;

// Reports the oldest entry of OpenSSL's error queue, then empties the queue, so that leftovers are
// not blamed for a later failure.
[[noreturn]] void failWithOpenSsl(const std::string &what)
{
    char reason[256] = {};
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    ERR_clear_error();
    throw TransportError(what + " (" + reason + ")");
}

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// Serial number: 16 random bytes, as the CA rules ask of any certificate.
void setRandomSerial(X509 *certificate)
{
    BignumPtr serial(BN_new());
    // 127 bits rather than 128 keep the top bit of the sixteenth byte clear: DER integers are
    // signed, so a set top bit would need a seventeenth byte in front.
    if (!serial || !BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY)
        || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)))
        failWithOpenSsl("could not make a certificate serial number");
}

// A P-256 key and a self-signed certificate for it, as PEM text (the key first).
QByteArray makeIdentityPem()
{
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        failWithOpenSsl("could not make a signaling key");
    X509Ptr certificate(X509_new());
    if (!certificate)
        failWithOpenSsl("could not make a certificate");
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(certificate.get(), 2);
    setRandomSerial(certificate.get());
    // A day back, for a phone whose clock is behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600L);
    // Counted from now, not from notBefore: 20 * 365 = 7300 days ahead, so with the day back the
    // certificate spans 7301 days.
    X509_time_adj_ex(X509_getm_notAfter(certificate.get()), static_cast<int>(kValidityDays), 0, nullptr);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Bruneld host"), -1,
                               -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs. The signature
    // comes last because it covers the fields set above.
    X509_set_issuer_name(certificate.get(), name);
    if (!X509_set_pubkey(certificate.get(), key.get()) || !X509_sign(certificate.get(), key.get(), EVP_sha256()))
        failWithOpenSsl("could not sign the certificate");

    BioPtr out(BIO_new(BIO_s_mem()));
    if (!out || !PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
        || !PEM_write_bio_X509(out.get(), certificate.get()))
        failWithOpenSsl("could not write the certificate");
    return bioBytes(out.get());
}

// Reads the key and the certificate of PEM text and checks that they belong together.
TlsIdentity identityOf(const QByteArray &pem)
{
    // The BIO reads pem in place without a copy, so pem must outlive it. The int cast holds
    // because the caller caps the file size.
    BioPtr keyIn(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    KeyPtr key(keyIn ? PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        failWithOpenSsl("no private key");
    // A second BIO starts at the beginning again, and the PEM readers skip blocks of other kinds,
    // so the order of key and certificate in the file does not matter.
    BioPtr certificateIn(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    X509Ptr certificate(certificateIn ? PEM_read_bio_X509(certificateIn.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate)
        failWithOpenSsl("no certificate");
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
        failWithOpenSsl("the key does not belong to the certificate");
    // The key is handed to Qt below as QSsl::Ec, so other kinds stop here. This test does not look
    // at the curve.
    if (EVP_PKEY_base_id(key.get()) != EVP_PKEY_EC)
        throw TransportError("the key is not an elliptic-curve key");

    BioPtr out(BIO_new(BIO_s_mem()));
    // The traditional form: what Qt's reader of EC keys expects.
    if (!out || !PEM_write_bio_PrivateKey_traditional(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        failWithOpenSsl("could not convert the key");
    TlsIdentity identity;
    identity.key = QSslKey(bioBytes(out.get()), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    unsigned char *der = nullptr;
    // With a null pointer passed in, i2d_X509 allocates the buffer itself; it must be released
    // with OPENSSL_free, after the QByteArray has copied it.
    const int derSize = i2d_X509(certificate.get(), &der);
    if (derSize <= 0)
        failWithOpenSsl("could not convert the certificate");
    identity.certificate =
        QSslCertificate(QByteArray(reinterpret_cast<const char *>(der), static_cast<qsizetype>(derSize)), QSsl::Der);
    OPENSSL_free(der);
    if (identity.key.isNull() || identity.certificate.isNull())
        throw TransportError("Qt cannot use the key or the certificate");
    identity.fingerprint = certificateFingerprint(identity.certificate);
    return identity;
}

// Written under another name first, created owner-only: no moment where others could read it,
// and no half-written file under the real name.
void writeOwnerOnly(const QString &file, const QByteArray &content)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw TransportError("could not make the folder " + folder.toStdString());
    const QString temporary = file + QStringLiteral(".new");
    // A leftover from an interrupted run would make NewOnly fail, and the permissions given to
    // open apply only to a file it creates.
    QFile::remove(temporary);
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw TransportError("could not write " + temporary.toStdString() + ": " + out.errorString().toStdString());
    // The flush counts too: write may only fill Qt's buffer, and a full disk could first show
    // here.
    const bool written = out.write(content) == content.size() && out.flush();
    out.close();
    // QFile::rename does not overwrite: when the target has appeared meanwhile, this throws and
    // the file there stays.
    if (!written || !QFile::rename(temporary, file)) {
        QFile::remove(temporary);
        throw TransportError("could not write " + file.toStdString());
    }
}

} // namespace

QString defaultTlsIdentityFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("quillet/signaling_identity.pem"));
}

std::string certificateFingerprint(const QSslCertificate &certificate)
{
    if (certificate.isNull())
        return {};
    return certificate.digest(QCryptographicHash::Sha256).toHex().toStdString();
}

TlsIdentity loadOrCreateTlsIdentity(const QString &file)
{
    const std::string shown = QDir::toNativeSeparators(file).toStdString();
    QFileInfo info(file);
    if (!info.exists()) {
        writeOwnerOnly(file, makeIdentityPem());
        logLine(tlsTag, "Made a new signaling certificate: " + shown);
    } else {
        // Readable by its owner alone, also when something widened it.
        constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                    | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // For example, 0644 carries ReadGroup and ReadOther, so it is cut to 0600; 0600 itself
        // skips the call.
        if (info.permissions() & others) {
            if (QFile::setPermissions(file, kOwnerOnly))
                logLine(tlsTag, "Made the signaling certificate readable by its owner only: " + shown);
        }
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw TransportError("cannot read " + shown + ": " + in.errorString().toStdString());
    // Checked before readAll, so an oversized file is not loaded into memory; exactly 65536 bytes
    // still pass.
    if (in.size() > kMaxFileBytes)
        throw TransportError(shown + " is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    const QByteArray pem = in.readAll();
    try {
        return identityOf(pem);
    } catch (const TransportError &error) {
        throw TransportError(shown + ": " + error.what());
    }
}

} // namespace bruneld
