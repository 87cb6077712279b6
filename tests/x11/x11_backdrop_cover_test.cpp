#include "app/rich_backdrop.h"
#include "cover_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdint>

namespace bruneld {
namespace {

// Frames painted over a stretch of running the event loop.
std::uint64_t framesOver(RichBackdrop &backdrop, int milliseconds)
{
    const auto before = backdrop.paintedFrames();
    QTest::qWait(milliseconds);
    return backdrop.paintedFrames() - before;
}

// Long enough for a frame that repaints the whole area, which near the start of a run, where
// the motion is slow and the scan band above the area, is the only kind that paints.
constexpr int kSomeFrames = int(2 * RichBackdrop::wholeAreaAtLeastEvery * RichBackdrop::frameInterval.count());

TEST(X11BackdropCover, FramesStopWhileAnotherWindowCoversItAll)
{
    RichBackdrop backdrop;
    backdrop.setGeometry(100, 100, 400, 300);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backdrop.isAnimating(); }, 5000));
    EXPECT_GT(framesOver(backdrop, kSomeFrames), 0u);

    {
        // Half covered it still shows its motion.
        testing::CoverWindow half(0, 0, 1280, 250);
        QTest::qWait(300);
        EXPECT_TRUE(backdrop.isAnimating());
        EXPECT_GT(framesOver(backdrop, kSomeFrames), 0u);
    }
    QTest::qWait(100);

    testing::CoverWindow cover(0, 0, 1280, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backdrop.isAnimating(); }, 5000)) << "still animating when covered";
    QTest::qWait(100);
    EXPECT_EQ(framesOver(backdrop, 500), 0u);

    cover.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backdrop.isAnimating(); }, 5000)) << "no frames after uncovering";
    EXPECT_GT(framesOver(backdrop, kSomeFrames), 0u);
}

} // namespace
} // namespace bruneld

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
