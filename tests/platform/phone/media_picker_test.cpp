// The desktop image picker's fitting step: what a picked picture becomes before it is sent.

#include "platform/phone/media_picker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

namespace bruneld {
namespace {

// Keeps originals and scaled copies in separate temporary folders, so a test can tell from the
// path alone whether a picture was replaced, and from an empty folder that nothing was written.
class FitPickedImageTest : public ::testing::Test
{
protected:
    // Saves a picture of the given size and returns its path. A failed save is reported but
    // doesn't stop the test, since EXPECT_TRUE only records it.
    QString write(const QString &name, QSize size, const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        // A gradient, so a lossy writer has something to lose.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        const QString path = picked.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QTemporaryDir picked;
    QTemporaryDir scaled;
};

TEST_F(FitPickedImageTest, AWidePictureIsScaledToTheWidthInItsOwnFormat)
{
    struct Row
    {
        const char *name;
        const char *format;
    };
    // 3000 wide becomes 1920, a factor of 0.64, so the height goes from 1500 to 960. The format
    // stands beside the name because Qt calls the format of a .jpg file "jpeg".
    for (const Row row : {Row{"wide.png", "png"}, Row{"wide.jpg", "jpeg"}}) {
        const QString original = write(QString::fromLatin1(row.name), QSize(3000, 1500), row.format);
        const QString fitted = fitPickedImage(original, scaled.path());
        // Stops here if the original came back, as the checks below would then only read that file
        // again.
        ASSERT_NE(fitted, original) << row.name;
        EXPECT_TRUE(fitted.startsWith(scaled.path())) << fitted.toStdString();
        QImageReader reader(fitted);
        EXPECT_EQ(reader.format(), QByteArray(row.format)) << row.name;
        EXPECT_EQ(reader.size(), QSize(1920, 960)) << row.name;
        // The original stays as it was.
        EXPECT_EQ(QImageReader(original).size(), QSize(3000, 1500));
    }
}

TEST_F(FitPickedImageTest, ANarrowOrUnreadablePicturePassesUnchanged)
{
    // Exactly 1920 wide is still within the limit.
    const QString narrow = write(QStringLiteral("narrow.png"), QSize(1920, 1080), "png");
    EXPECT_EQ(fitPickedImage(narrow, scaled.path()), narrow);
    // Tall and narrow: turned or not, never wider than the limit.
    const QString tall = write(QStringLiteral("tall.jpg"), QSize(1000, 2400), "jpeg");
    EXPECT_EQ(fitPickedImage(tall, scaled.path()), tall);

    // Text under a picture's name and a path without a file both come back as given, with no error
    // raised.
    const QString broken = picked.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_EQ(fitPickedImage(broken, scaled.path()), broken);
    EXPECT_EQ(fitPickedImage(picked.filePath(QStringLiteral("missing.png")), scaled.path()),
              picked.filePath(QStringLiteral("missing.png")));
    EXPECT_TRUE(QDir(scaled.path()).isEmpty());
}

} // namespace
} // namespace bruneld
