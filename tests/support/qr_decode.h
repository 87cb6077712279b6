#pragma once

// Reads the QR code in an image back to its raw bytes, as a phone camera would.

#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <optional>
#include <string>

namespace bruneld::test {

inline std::optional<std::string> decodeQrCode(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    const auto &bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace bruneld::test
