#pragma once

// Pictures for the tile tests, made in the test so no file of unknown origin is needed.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <initializer_list>
#include <vector>

namespace bruneld::test {

inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A looping 4 x 4 GIF, one plain colour per frame, 50 ms each. Qt writes no GIFs, so the LZW
// data is spelled out: 3-bit codes with a clear code every two pixels, so the code size never
// grows.
inline QByteArray gifWithFrames(std::initializer_list<QRgb> colours)
{
    QByteArray gif("GIF89a");
    const auto word = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char((value >> 8) & 0xFF));
    };
    word(4);
    word(4);
    gif.append(char(0xF1)); // global table of 4 colours
    gif.append(char(0));
    gif.append(char(0));
    std::vector<QRgb> palette(colours);
    palette.resize(4, 0xFF000000);
    for (QRgb colour : palette) {
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop forever
    for (int index = 0; index < int(colours.size()); ++index) {
        gif.append("\x21\xF9\x04\x00", 4);
        word(5);
        gif.append("\x00\x00", 2);
        gif.append(char(0x2C));
        word(0);
        word(0);
        word(4);
        word(4);
        gif.append(char(0));
        gif.append(char(2)); // minimum code size
        std::vector<int> codes;
        for (int pixel = 0; pixel < 16; ++pixel) {
            if (pixel % 2 == 0)
                codes.push_back(4); // clear
            codes.push_back(index);
        }
        codes.push_back(5); // end
        QByteArray data;
        unsigned bits = 0;
        int count = 0;
        for (int code : codes) {
            bits |= unsigned(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            data.append(char(bits & 0xFF));
        gif.append(char(data.size()));
        gif.append(data);
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    return gif;
}

// Pixels of the image that are not fully transparent.
inline int drawnPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace bruneld::test
