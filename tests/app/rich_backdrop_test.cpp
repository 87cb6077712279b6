#include "app/rich_backdrop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace bruneld {
namespace {

TEST(RichBackdropTest, FrameGeometryAtTheEndsOfARun)
{
    using namespace backdrop;
    EXPECT_DOUBLE_EQ(firstSlantedLineX(0), -56);
    EXPECT_DOUBLE_EQ(scanBandTop(600, 0), -90);
    EXPECT_DOUBLE_EQ(scanBandTop(600, 1), 690); // just below the area
    EXPECT_DOUBLE_EQ(gradientRotation(0), 0);
    EXPECT_NEAR(gradientRotation(1), 0.1 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(firstSlantedLineX(0.5), -28, 1e-9);
    EXPECT_NEAR(firstShallowLineY(1), 56 * 0.55 - 56, 1e-9);
    EXPECT_DOUBLE_EQ(eased(0), 0);
    EXPECT_DOUBLE_EQ(eased(1), 1);
    EXPECT_NEAR(eased(0.5), 0.5, 1e-6);
    EXPECT_LT(eased(0.1), 0.1); // slow start
}

TEST(RichBackdropTest, RunsAnEighteenSecondCycleForwardAndBack)
{
    EXPECT_EQ(RichBackdrop::cycle, std::chrono::seconds(18));
}

TEST(RichBackdropTest, ScreenshotShowsTheLayersAndMovesWithTime)
{
    RichBackdrop backdrop;
    backdrop.resize(800, 600);
    backdrop.freezeAt(0.0);
    const QImage start = backdrop.grab().toImage();
    backdrop.freezeAt(0.5);
    const QImage middle = backdrop.grab().toImage();

    const QString dir = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(start.save(dir + QStringLiteral("/backdrop_t0.png")));
    EXPECT_TRUE(middle.save(dir + QStringLiteral("/backdrop_t05.png")));

    // The gradient and layers give many shades; another moment gives another picture.
    QSet<QRgb> shades;
    for (int y = 0; y < middle.height(); y += 7)
        for (int x = 0; x < middle.width(); x += 7)
            shades.insert(middle.pixel(x, y));
    EXPECT_GT(shades.size(), 20);
    EXPECT_NE(start, middle);
}

} // namespace
} // namespace bruneld
