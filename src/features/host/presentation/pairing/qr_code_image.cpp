/*
 * Encodes text with libqrencode, then paints each dark module as a filled square on a white image
 * that includes the quiet zone.
 */
#include "features/host/presentation/pairing/qr_code_image.h"

#include <qrencode.h>

#include <QPainter>

#include <memory>

namespace bruneld {

QImage qrCodeImage(const std::string &text, int moduleSize)
{
    constexpr int quietZone = 4;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                               &QRcode_free);
    // Covers a failed encoding and a module size below 1, for which the side below would be zero
    // or negative.
    if (!code || moduleSize < 1)
        return {};
    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules at 4 pixels each give (21 + 8) * 4 = 116
    // pixels.
    const int side = (modules + 2 * quietZone) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte is set for a dark module.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + quietZone) * moduleSize, (y + quietZone) * moduleSize, moduleSize, moduleSize,
                                 Qt::black);
        }
    }
    return image;
}

} // namespace bruneld
