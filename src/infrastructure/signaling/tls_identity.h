#pragma once

// The host's one TLS certificate for signaling: self-signed, made on first start and kept in a
// file only its user may read, so a phone that pinned its fingerprint finds the same one on
// every later start.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <string>

namespace bruneld {

struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    // certificateFingerprint(certificate)
    std::string fingerprint;
};

// "quillet/signaling_identity.pem" in the per-user application data folder, beside the
// host's database.
QString defaultTlsIdentityFile();

// The file's key and certificate; when the file does not exist, a new pair is made and written
// (owner read and write only). A file that exists but cannot be read is left as it is. Throws
// TransportError when no identity can be had.
TlsIdentity loadOrCreateTlsIdentity(const QString &file);

// SHA-256 of the certificate's DER form as 64 lower-case hex digits; "" for a null certificate.
std::string certificateFingerprint(const QSslCertificate &certificate);

} // namespace bruneld
