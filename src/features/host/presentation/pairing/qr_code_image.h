#pragma once

#include <QImage>

#include <string>

namespace bruneld {

// The text as a QR code (8-bit mode, error correction M) with a four-module quiet zone, black on
// white, each module `moduleSize` pixels wide. A null image when the text cannot be encoded.
QImage qrCodeImage(const std::string &text, int moduleSize);

} // namespace bruneld
