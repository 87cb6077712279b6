/*
 * Makes a random token with its hash, and checks a presented token by hashing it again and
 * comparing the two hex texts. The token cannot be recovered from what is kept, so it has to be
 * handed over when it is made.
 */
#include "state/host/device_secret.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>
#include <cstdint>

namespace bruneld {

DeviceSecret makeDeviceSecret()
{
    // Eight 32-bit words are 32 bytes, which become 43 base64url characters once the padding is
    // left off.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char *>(words.data()), sizeof(words));
    DeviceSecret secret;
    secret.token = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    secret.hash = hashDeviceSecret(secret.token);
    return secret;
}

std::string hashDeviceSecret(std::string_view token)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(token.data(), static_cast<qsizetype>(token.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

bool deviceSecretMatches(std::string_view token, std::string_view storedHash)
{
    if (token.empty() || storedHash.empty())
        return false;
    const std::string actual = hashDeviceSecret(token);
    // Equal lengths keep the loop below within both texts.
    if (actual.size() != storedHash.size())
        return false;
    // Differences are gathered over the whole length instead of stopping at the first, so the time
    // taken does not tell how many characters matched.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(actual[i] ^ storedHash[i]);
    return difference == 0;
}

} // namespace bruneld
