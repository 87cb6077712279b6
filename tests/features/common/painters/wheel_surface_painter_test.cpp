/*
 * Paints the wheel surface into off-screen images and judges it by pixels, with no reference
 * pictures. One helper renders a look into a fresh image and another reads the alpha at a polar
 * position, so tests compare whole images or single points. Together they pin down that equal
 * inputs give equal pictures, that ticks follow the rotation, that paint stays near its square and
 * that odd numbers are tamed. The last test writes pictures to disk and checks that enough of each
 * was painted.
 */
#include "features/common/painters/wheel_surface_painter.h"
#include "test_paths.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace bruneld {
namespace {

constexpr double pi = std::numbers::pi;
const QColor teal(0x00, 0xA7, 0xA0);

// The fill is required because a new QImage holds uninitialised pixels. With the default
// transparent background, any alpha found later comes from the painter alone.
QImage render(const QSize &size, const WheelSurfaceLook &look, const QColor &background = Qt::transparent)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    paintWheelSurface(painter, QRectF(QPointF(0, 0), QSizeF(size)), look);
    return image;
}

// Angles start at the right and grow clockwise, since y points down: in a 320 pixel image, radius
// 118.1 at 90 degrees lands on pixel (160, 278), near the bottom.
int alphaAt(const QImage &image, double radius, double screenDegrees)
{
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double angle = screenDegrees * pi / 180;
    const QPoint at = (centre + QPointF(radius * std::cos(angle), radius * std::sin(angle))).toPoint();
    return qAlpha(image.pixel(at));
}

TEST(WheelSurfacePainter, SameInputsSamePictureAtEverySize)
{
    const WheelSurfaceLook look{.accent = teal, .ambientPhase = 0.3, .interaction = 0.6, .pulse = 0.4, .rotation = 1.2};
    for (const QSize size : {QSize(120, 120), QSize(320, 320), QSize(300, 180)}) {
        const QImage first = render(size, look);
        EXPECT_EQ(first, render(size, look)) << size.width();
        // Each inequality changes one input of the same look, here the rotation from 1.2 to 1.3,
        // so a failure names the input that no longer reaches the picture.
        EXPECT_NE(
            first,
            render(size, {.accent = teal, .ambientPhase = 0.3, .interaction = 0.6, .pulse = 0.4, .rotation = 1.3}))
            << size.width();
        EXPECT_NE(first, render(size, {.accent = QColor(0xE1, 0xA1, 0x3C),
                                       .ambientPhase = 0.3,
                                       .interaction = 0.6,
                                       .pulse = 0.4,
                                       .rotation = 1.2}))
            << size.width();
        EXPECT_NE(first,
                  render(size, {.accent = teal, .ambientPhase = 0.3, .interaction = 0, .pulse = 0.4, .rotation = 1.2}))
            << size.width();
    }
}

TEST(WheelSurfacePainter, TicksTurnWithTheRotation)
{
    // Major ticks every 30 degrees from the top; just outside the ring only the ticks are drawn
    // (over the faint halo). The bottom one sits at 90 degrees; 0.45 of a turn moves it.
    const QSize size(320, 320);
    const double q = 0.33 * 320;
    const QImage still = render(size, {.accent = teal});
    // The reading radius is 105.6 + 12.5 = 118.1. The margin of 20 alpha steps keeps the faint
    // halo from passing for a tick.
    EXPECT_GT(alphaAt(still, q + 12.5, 90), alphaAt(still, q + 12.5, 95) + 20);

    // Ticks turn by 0.45 of the rotation, so five degrees of tick movement, 0.0873 radians, needs
    // a rotation of about 0.194.
    const double fiveDegreesOfTicks = (5 * pi / 180) / 0.45;
    const QImage turned = render(size, {.accent = teal, .rotation = fiveDegreesOfTicks});
    EXPECT_GT(alphaAt(turned, q + 12.5, 95), alphaAt(turned, q + 12.5, 90) + 20);
}

TEST(WheelSurfacePainter, StaysNearItsSquareAndSurvivesBadInput)
{
    // Painted into the middle of a larger image, the far corners stay empty.
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintWheelSurface(painter, QRectF(100, 100, 200, 200), {.accent = teal, .interaction = 1, .pulse = 1});
        // The painter's own state is kept.
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
        EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
    }
    // The square covers 100 to 300, so the last point lies 60 pixels left of its edge at
    // mid-height, where a halo spreading too far would show first.
    for (const QPoint corner : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 399), QPoint(399, 399), QPoint(40, 200)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_GT(qAlpha(image.pixel(200, 200 - int(0.33 * 200))), 0); // the dial ring at the top

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Non-finite values count as 0, so infinite interaction means none rather than full, and a
    // negative pulse is raised to 0. The finite 7 below is instead limited to 1.
    EXPECT_EQ(
        render({160, 160}, {.accent = teal, .ambientPhase = nan, .interaction = inf, .pulse = -3, .rotation = nan}),
        render({160, 160}, {.accent = teal, .ambientPhase = 0, .interaction = 0, .pulse = 0, .rotation = 0}));
    EXPECT_EQ(render({160, 160}, {.accent = teal, .interaction = 7}),
              render({160, 160}, {.accent = teal, .interaction = 1}));

    QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    // Taken before painting starts; QImage shares data until one side is written, so this copy
    // keeps the blank pixels.
    QImage untouched = empty;
    {
        QPainter painter(&empty);
        paintWheelSurface(painter, QRectF(0, 0, 0, 10), {.accent = teal});
        paintWheelSurface(painter, QRectF(0, 0, inf, inf), {.accent = teal});
    }
    EXPECT_EQ(empty, untouched);
}

TEST(WheelSurfacePainter, Screenshots)
{
    const QString dir = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
    // Saving an image does not create folders, so the directory has to exist first.
    QDir().mkpath(dir);
    const QColor tileBackground(0x12, 0x19, 0x1D);
    const struct
    {
        const char *file;
        QSize size;
        WheelSurfaceLook look;
    } shots[] = {
        {"wheel-surface-rest-140.png", {140, 140}, {.accent = teal}},
        {"wheel-surface-active-140.png",
         {140, 140},
         {.accent = teal, .ambientPhase = 0.25, .interaction = 1, .pulse = 0.8, .rotation = 0.9}},
        {"wheel-surface-rest-360.png", {360, 360}, {.accent = teal}},
        {"wheel-surface-active-360.png",
         {360, 360},
         {.accent = teal, .ambientPhase = 0.25, .interaction = 1, .pulse = 0.8, .rotation = 0.9}},
        {"wheel-surface-amber-turned-360.png",
         {360, 360},
         {.accent = QColor(0xE1, 0xA1, 0x3C), .ambientPhase = 0.6, .interaction = 0.5, .rotation = 4}},
    };
    for (const auto &shot : shots) {
        const QImage image = render(shot.size, shot.look, tileBackground);
        EXPECT_TRUE(image.save(dir + "/" + shot.file)) << shot.file;
        // Lit accent pixels, not just the background.
        int accentPixels = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                accentPixels += image.pixel(x, y) != tileBackground.rgb();
        // Every second pixel in both directions is a quarter of the image, so the limit asks for
        // more than a quarter of the samples: at 140 pixels, over 1225 of 4900.
        EXPECT_GT(accentPixels, image.width() * image.height() / 16) << shot.file;
    }
}

} // namespace
} // namespace bruneld
