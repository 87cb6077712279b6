/*
 * Checks the ticker's loop arithmetic, when it scrolls and which taps open a link. The row repeats
 * its text in segments and one loop moves it by one segment, so the tests measure that width first
 * and work out times, shifts and tap points from it. This keeps them independent of the font in
 * use.
 */
#include "features/mobile/presentation/tiles/ticker_marquee.h"
#include "features/mobile/presentation/tiles/ticker_marquee_parts.h"

#include <gtest/gtest.h>

#include <QTest>

namespace bruneld {
namespace {

TEST(TickerMarqueeTest, OneLoopMovesTheRowByOneRepetition)
{
    TickerMarquee marquee;
    marquee.resize(300, 40);
    TickerMarquee::Inputs shortText;
    shortText.text = QStringLiteral("Short");
    marquee.setInputs(shortText);
    const double segment = TickerMarqueeParts::segmentWidth(marquee);
    ASSERT_GT(segment, 0);
    // Short texts loop in no less than 4 s; a long one at the given speed.
    EXPECT_EQ(TickerMarqueeParts::loopMs(marquee), 4000);
    // A quarter of the loop moves the row a quarter of a segment to the left, hence the minus
    // sign.
    EXPECT_DOUBLE_EQ(TickerMarqueeParts::shiftAt(marquee, 0.25), -segment * 0.25);

    TickerMarquee::Inputs longText;
    // At speed 20 a segment must be wider than 80 to take more than the 4000 ms minimum (80 / 20 *
    // 1000); 200 wide letters are well beyond that.
    longText.text = QString(200, QLatin1Char('W'));
    longText.speed = 20;
    longText.scrollsRight = true;
    marquee.setInputs(longText);
    EXPECT_EQ(TickerMarqueeParts::loopMs(marquee),
              static_cast<int>(std::lround(TickerMarqueeParts::segmentWidth(marquee) / 20 * 1000)));
    EXPECT_GT(TickerMarqueeParts::loopMs(marquee), 4000);
    // To the right, the row starts one segment to the left and moves towards 0, so at 0.25 it
    // still has 0.75 of a segment to go.
    EXPECT_DOUBLE_EQ(TickerMarqueeParts::shiftAt(marquee, 0.25), -TickerMarqueeParts::segmentWidth(marquee) * 0.75);
}

TEST(TickerMarqueeTest, ScrollsOnlyWhileShown)
{
    QWidget window;
    auto *marquee = new TickerMarquee(&window);
    marquee->resize(300, 40);
    TickerMarquee::Inputs inputs;
    inputs.text = QStringLiteral("Moving");
    marquee->setInputs(inputs);
    // Text alone does not start the scrolling; the window is not shown yet.
    EXPECT_FALSE(TickerMarqueeParts::isScrolling(*marquee));
    window.show();
    EXPECT_TRUE(TickerMarqueeParts::isScrolling(*marquee));
    window.hide();
    EXPECT_FALSE(TickerMarqueeParts::isScrolling(*marquee));
    inputs.text = QStringLiteral("Changed while hidden");
    marquee->setInputs(inputs);
    // New text on a hidden ticker must not start it either.
    EXPECT_FALSE(TickerMarqueeParts::isScrolling(*marquee));
    window.show();
    EXPECT_TRUE(TickerMarqueeParts::isScrolling(*marquee));
}

TEST(TickerMarqueeTest, OnlyHeadlinesWithLinksTakeATap)
{
    TickerMarquee marquee;
    marquee.resize(2000, 40);
    TickerMarquee::Inputs headlines;
    headlines.separator = QStringLiteral(" | ");
    headlines.items = {{QStringLiteral("Linked"), QStringLiteral("https://n.test/1")},
                       {QStringLiteral("Plain"), QString()}};
    marquee.setInputs(headlines);
    std::vector<QString> opened;
    marquee.setOnOpenLink([&](const QString &url) { opened.push_back(url); });
    const double segment = TickerMarqueeParts::segmentWidth(marquee);
    // At the loop's start the row begins at the left edge; the last row repeats every segment.
    EXPECT_EQ(TickerMarqueeParts::linkAt(marquee, QPointF(2, 20)),
              std::optional<QString>(QStringLiteral("https://n.test/1")));
    EXPECT_EQ(TickerMarqueeParts::linkAt(marquee, QPointF(segment + 2, 20)),
              std::optional<QString>(QStringLiteral("https://n.test/1")));
    // Just before the next repetition lies the end of the segment, which belongs to no linked
    // headline.
    EXPECT_EQ(TickerMarqueeParts::linkAt(marquee, QPointF(segment - 2, 20)), std::nullopt);
    marquee.show();
    // Once shown, the row moves to the left, so the clicks keep 6 pixels from the seam where 2
    // were enough before. Both hit the row, but the second must open nothing.
    QTest::mouseClick(&marquee, Qt::LeftButton, {}, QPoint(6, 20));
    QTest::mouseClick(&marquee, Qt::LeftButton, {}, QPoint(int(segment) - 6, 20));
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("https://n.test/1")});
}

} // namespace
} // namespace bruneld
