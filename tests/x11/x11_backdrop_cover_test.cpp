#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "cover_window.h"
#include "shared/runtime/timer_source.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <cstdio>

namespace bruneld {
namespace {

// Frames painted over enough ticks of the backdrop's clock for a frame that repaints the whole
// area (near the start of a run, where the motion is slow and the scan band above the area, the
// only kind that paints), each painted in its pass of the loop.
std::uint64_t framesOver(RichBackdrop &backdrop, ManualTimerSource &timers)
{
    const auto before = RichBackdropParts::paintedFrames(backdrop);
    for (int tick = 0; tick < 2 * RichBackdrop::wholeAreaAtLeastEvery; ++tick) {
        timers.advance(RichBackdropParts::frameInterval);
        QCoreApplication::processEvents();
    }
    return RichBackdropParts::paintedFrames(backdrop) - before;
}

// A cover mapped or gone has been synced with the server, so the visibility notice it set off
// is already on the watch's connection: a few passes of the loop read it and act on it.
void readVisibilityNotices()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

TEST(X11BackdropCover, FramesStopWhileAnotherWindowCoversItAll)
{
    ManualTimerSource timers;
    RichBackdrop backdrop(nullptr, defaultBackdropColors(), &timers);
    backdrop.setGeometry(100, 100, 400, 300);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return RichBackdropParts::isAnimating(backdrop); }, 5000));
    EXPECT_GT(framesOver(backdrop, timers), 0u);

    {
        // Half covered it still shows its motion.
        testing::CoverWindow half(0, 0, 1280, 250);
        readVisibilityNotices();
        EXPECT_TRUE(RichBackdropParts::isAnimating(backdrop));
        EXPECT_GT(framesOver(backdrop, timers), 0u);
    }
    readVisibilityNotices();

    testing::CoverWindow cover(0, 0, 1280, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RichBackdropParts::isAnimating(backdrop); }, 5000))
        << "still animating when covered";
    EXPECT_EQ(framesOver(backdrop, timers), 0u);

    cover.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return RichBackdropParts::isAnimating(backdrop); }, 5000))
        << "no frames after uncovering";
    EXPECT_GT(framesOver(backdrop, timers), 0u);
}

} // namespace
} // namespace bruneld

int main(int argc, char **argv)
{
    // These programs run many tests under one time limit: when it kills one, the lines written so
    // far name the test that hung (a pipe's buffer would be lost with the process).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
