/*
 * Shortens a SHA-256 hash to a fixed-length base32 text by moving its bytes through a small bit
 * buffer.
 */
#include "shared/identity/device_check_code.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace bruneld {

std::string deviceCheckCode(std::string_view id)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    const QByteArray hash = QCryptographicHash::hash(QByteArrayView(id.data(), static_cast<qsizetype>(id.size())),
                                                     QCryptographicHash::Sha256);
    std::string code;
    unsigned buffer = 0;
    int bits = 0;
    for (qsizetype at = 0; at < hash.size() && code.size() < kDeviceCheckCharacters; ++at) {
        buffer = (buffer << 8) | static_cast<unsigned char>(hash[at]);
        bits += 8;
        // Each character takes the top five unread bits; the rest wait for the next byte. Hash
        // bytes AB CD give 21, 15, 6, so "VPG", with one bit left.
        while (bits >= 5 && code.size() < kDeviceCheckCharacters) {
            bits -= 5;
            code += kAlphabet[(buffer >> bits) & 0x1F];
        }
    }
    return code;
}

} // namespace bruneld
