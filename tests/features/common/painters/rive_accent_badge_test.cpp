/*
 * Follows the badge into its fallback phase by two routes: a missing asset, which logs one line,
 * and an undecodable one, which logs nothing. Each test installs a log capture, builds and shows
 * the badge, then polls the phase while events run. Size and log count are read after that wait,
 * once the load has been given up.
 */
#include "features/common/painters/rive_accent_badge.h"

#include "app/app_fonts.h"
#include "shared/runtime/log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace bruneld {
namespace {

// The sink holds this object's address, so a capture is declared before the badge and outlives it;
// the destructor installs an empty sink before the lines go away.
struct LogCapture
{
    std::vector<std::string> lines;
    LogCapture()
    {
        setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { setLogSink({}); }
};

int drawnPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST(RiveAccentBadgeTest, MissingAssetShowsTheStaticIconAndSaysSo)
{
    loadAppFonts();
    LogCapture log;
    RiveAccentBadge badge(46);
    EXPECT_EQ(badge.phase(), RiveAccentBadge::Phase::loading);
    badge.show();
    QTRY_COMPARE_WITH_TIMEOUT(badge.phase(), RiveAccentBadge::Phase::fallback, 2000);
    EXPECT_EQ(badge.size(), QSize(46, 46));
    ASSERT_EQ(log.lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(log.lines[0].rfind("[RiveAccentBadge] Falling back to static badge: ", 0), 0u) << log.lines[0];
    EXPECT_GT(drawnPixels(badge.grab().toImage()), 20);

    badge.setFixedSize(60, 60); // keeps the load
    EXPECT_EQ(badge.size(), QSize(60, 60));
    EXPECT_EQ(badge.phase(), RiveAccentBadge::Phase::fallback);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(RiveAccentBadgeTest, UndecodableAssetFallsBackWithoutTheLogLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("badge.riv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIVE\x07\x00not really an animation");
    file.close();

    LogCapture log;
    RiveAccentBadge badge(60, path);
    badge.show();
    QTRY_COMPARE_WITH_TIMEOUT(badge.phase(), RiveAccentBadge::Phase::fallback, 2000);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(badge.size(), QSize(60, 60));
}

} // namespace
} // namespace bruneld
