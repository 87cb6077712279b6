#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "test_paths.h"

#include "app/app_theme.h"
#include "app/card_frame.h"
#include "shared/runtime/timer_source.h"
#include "support/image_difference.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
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
    using namespace std::chrono_literals;
    EXPECT_EQ(RichBackdrop::cycle, 18s);
    const std::pair<std::chrono::milliseconds, double> cases[] = {
        {0ms, 0.0}, {4500ms, 0.25}, {18s, 1.0}, {27s, 0.5}, {36s, 0.0}, {40500ms, 0.25}, {3600s + 9s, 0.5},
    };
    for (const auto &[time, linear] : cases)
        EXPECT_DOUBLE_EQ(backdrop::linearProgress(time), linear) << time.count() << " ms";
}

// The whole area follows the layers other than the scan band once they have moved about a pixel,
// at most every third frame and at least every fifteenth.
TEST(RichBackdropTest, RepaintsTheWholeAreaOnceItsLayersMovedAPixel)
{
    using namespace backdrop;
    // Where the motion is fastest, three frames move the hairlines by about a pixel.
    const double fastest = eased(0.5 + 3 * 0.066 / 18) - eased(0.5);
    EXPECT_GT(largestShift(720, 0.5, 0.5 + fastest), 1.0);
    EXPECT_LT(largestShift(720, 0.5, 0.5 + fastest / 3), 1.0);
    // At a run's end the easing nearly stops everything: three frames move nothing a pixel.
    EXPECT_LT(largestShift(720, 0, eased(3 * 0.066 / 18)), 0.05);
    // Near the start the ribbons swing fastest; about the first fifth, where their swing turns,
    // the contours lead.
    EXPECT_NEAR(largestShift(1000, 0, 0.02), std::sin(2 * std::numbers::pi * 0.02) * 0.32 * 0.075 * 1000, 1e-9);
    EXPECT_NEAR(largestShift(1000, 0.2, 0.3), 0.1 * 1000 * 0.1, 1e-9);
    const struct
    {
        int frames;
        double shift;
        bool whole;
    } cases[] = {
        {1, 5.0, false},
        {2, 5.0, false},
        {3, 1.0, true},
        {3, 0.99, false},
        {14, 0.1, false},
        {15, 0.0, true},
        {RichBackdrop::wholeAreaEvery, 1.5, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(repaintsWholeArea(c.frames, c.shift), c.whole) << c.frames << " frames, " << c.shift << " px";
}

// The pictures were drawn by the first painter, which made every layer afresh on every frame.
// The cached one may differ by rounding where a layer is placed on whole pixels, never more.
TEST(RichBackdropTest, DrawsThePictureOfThePainterThatDrewEveryLayerAfresh)
{
    RichBackdrop backdrop;
    backdrop.resize(640, 400);
    for (const auto &[phase, name] : {std::pair{0.0, "000"}, std::pair{0.37, "037"}, std::pair{0.81, "081"}}) {
        SCOPED_TRACE(name);
        const QImage reference =
            QImage(QStringLiteral(BRUNELD_TEST_DATA_DIR "/app/fixtures/backdrop_phase_%1.png").arg(QLatin1String(name)))
                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull());
        RichBackdropParts::freezeAt(backdrop, phase);
        const QImage drawn = backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(drawn.size(), reference.size());
        int largest = 0;
        double total = 0;
        int visible = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = reference.pixel(x, y);
                const int difference = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                largest = std::max(largest, difference);
                total += difference;
                visible += difference > 3;
            }
        }
        const double pixels = double(drawn.width()) * drawn.height();
        EXPECT_LE(largest, 12);
        EXPECT_LT(total / pixels, 0.25);
        EXPECT_LT(visible / pixels, 0.01);
    }
}

// Each moment's frame is kept for the paints between frames: a new size or moment shows as on a
// backdrop that has just been made.
TEST(RichBackdropTest, ItsKeptFrameFollowsSizeAndMoment)
{
    const auto drawn = [](QSize size, double phase) {
        RichBackdrop fresh;
        fresh.resize(size);
        RichBackdropParts::freezeAt(fresh, phase);
        return fresh.grab().toImage();
    };
    RichBackdrop backdrop;
    backdrop.resize(320, 200);
    RichBackdropParts::freezeAt(backdrop, 0.2);
    const QImage first = backdrop.grab().toImage();
    EXPECT_EQ(first, drawn(QSize(320, 200), 0.2));
    backdrop.resize(360, 240);
    EXPECT_EQ(backdrop.grab().toImage(), drawn(QSize(360, 240), 0.2));
    RichBackdropParts::freezeAt(backdrop, 0.6);
    EXPECT_EQ(backdrop.grab().toImage(), drawn(QSize(360, 240), 0.6));
    // A repaint of part of it, as under a child's own update, copies the same frame.
    QImage part(QSize(360, 240), QImage::Format_RGB32);
    part.fill(Qt::black);
    backdrop.render(&part, QPoint(40, 30), QRegion(40, 30, 100, 50));
    EXPECT_EQ(part.copy(40, 30, 100, 50),
              drawn(QSize(360, 240), 0.6).convertToFormat(QImage::Format_RGB32).copy(40, 30, 100, 50));
    // A new moment is made only where a paint needs it, piece by piece, and the pieces match.
    RichBackdropParts::freezeAt(backdrop, 0.7);
    const QImage whole = drawn(QSize(360, 240), 0.7).convertToFormat(QImage::Format_RGB32);
    const QRegion margins = QRegion(0, 0, 360, 240) - QRegion(20, 20, 320, 200);
    part.fill(Qt::black);
    backdrop.render(&part, QPoint(), margins);
    for (const QRect &rect : margins)
        EXPECT_EQ(part.copy(rect), whole.copy(rect));
    EXPECT_EQ(backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32), whole);
}

// The frames follow the timer source's clock; they stop, and the motion with them, while the
// window is minimised or the backdrop hidden, and go on from the same moment afterwards.
TEST(RichBackdropTest, MakesFramesOnlyWhileItCanBeSeen)
{
    using namespace std::chrono_literals;
    ManualTimerSource timers;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *backdrop = new RichBackdrop(&window, defaultBackdropColors(), &timers);
    layout->addWidget(backdrop);
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ASSERT_TRUE(RichBackdropParts::isAnimating(*backdrop));
    EXPECT_EQ(timers.activeTimerCount(), 1);

    timers.advance(4500ms);
    EXPECT_NEAR(RichBackdropParts::progress(*backdrop), backdrop::eased(0.25), 0.01);
    const std::uint64_t painted = RichBackdropParts::paintedFrames(*backdrop);
    QCoreApplication::processEvents(); // the frame's repaint
    EXPECT_GT(RichBackdropParts::paintedFrames(*backdrop), painted);

    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(RichBackdropParts::isAnimating(*backdrop));
    EXPECT_EQ(timers.activeTimerCount(), 0);
    timers.advance(60s);
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ASSERT_TRUE(RichBackdropParts::isAnimating(*backdrop));
    timers.advance(4500ms);
    EXPECT_NEAR(RichBackdropParts::progress(*backdrop), backdrop::eased(0.5), 0.01);

    backdrop->hide();
    EXPECT_FALSE(RichBackdropParts::isAnimating(*backdrop));
    EXPECT_EQ(timers.activeTimerCount(), 0);
    backdrop->show();
    EXPECT_TRUE(RichBackdropParts::isAnimating(*backdrop));

    RichBackdropParts::freezeAt(*backdrop, 0.8);
    EXPECT_FALSE(RichBackdropParts::isAnimating(*backdrop));
    timers.advance(10s);
    EXPECT_DOUBLE_EQ(RichBackdropParts::progress(*backdrop), backdrop::eased(0.8));
}

class PaintCount final : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// A card over the backdrop is not repainted by its frames: the motion behind its 94 % white
// changes it by about one colour level. What the window shows stays within that of a picture
// drawn afresh at the same moment, while the uncovered margins follow every frame.
TEST(RichBackdropTest, FramesLeaveTheCardsOverItUnpainted)
{
    using namespace std::chrono_literals;
    ManualTimerSource timers;
    QWidget window;
    AppTheme::apply(window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new RichBackdrop(&window, defaultBackdropColors(), &timers);
    layout->addWidget(backdrop);
    auto *content = new QWidget;
    backdrop->setContent(content);
    auto *card = new CardFrame(content);
    card->setGeometry(24, 24, 400, 300);
    auto *onCard = new PaintCount(card);
    onCard->setGeometry(20, 20, 200, 100);
    auto *outside = new PaintCount(content);
    outside->setGeometry(440, 24, 40, 300);
    // Below the rows the scan band crosses in these four seconds (it starts above the top).
    auto *belowTheBand = new PaintCount(content);
    belowTheBand->setGeometry(440, 200, 40, 100);
    window.resize(500, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ASSERT_TRUE(RichBackdropParts::isAnimating(*backdrop));

    const QRegion uncovered = RichBackdropParts::uncoveredRegion(*backdrop);
    EXPECT_FALSE(uncovered.contains(QPoint(224, 174)));               // the card's middle
    EXPECT_TRUE(uncovered.contains(QPoint(25, 25)));                  // its rounded corner
    EXPECT_TRUE(uncovered.contains(QPoint(460, 100)));                // beside it
    EXPECT_FALSE(uncovered.contains(QPoint(24 + 200, 24 + 300 - 2))); // near its bottom edge

    const auto shown = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
    const QImage before = shown();
    const int onCardPaints = onCard->paints, outsidePaints = outside->paints, belowPaints = belowTheBand->paints;
    const std::uint64_t frames = RichBackdropParts::paintedFrames(*backdrop),
                        wholeFrames = RichBackdropParts::wholeFrames(*backdrop);
    constexpr int ticks = 20 * RichBackdrop::wholeAreaEvery;
    for (int i = 0; i < ticks; ++i) {
        timers.advance(RichBackdropParts::frameInterval);
        QCoreApplication::processEvents();
    }
    // Up to a frame that repaints the whole area, so that all of it shows the same moment.
    for (int i = 0, whole = int(RichBackdropParts::wholeFrames(*backdrop));
         i < RichBackdrop::wholeAreaAtLeastEvery && int(RichBackdropParts::wholeFrames(*backdrop)) == whole; ++i) {
        timers.advance(RichBackdropParts::frameInterval);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(outside->paints, outsidePaints);
    EXPECT_EQ(onCard->paints, onCardPaints);
    // Away from the band the area is repainted by the whole frames alone; the band's rows every frame.
    EXPECT_GT(RichBackdropParts::wholeFrames(*backdrop) - wholeFrames,
              std::uint64_t(ticks / RichBackdrop::wholeAreaAtLeastEvery));
    EXPECT_EQ(std::uint64_t(belowTheBand->paints - belowPaints),
              RichBackdropParts::wholeFrames(*backdrop) - wholeFrames);
    EXPECT_GE(RichBackdropParts::paintedFrames(*backdrop) - frames, std::uint64_t(20));

    const QImage after = shown();
    const QImage fresh = window.grab().toImage();
    ASSERT_EQ(after.size(), fresh.size());
    EXPECT_LE(test::largestDifference(after, fresh.convertToFormat(after.format())), 2);
    // Four seconds of motion do show in the margin.
    const QRect margin(440, 0, 60, 360);
    EXPECT_GT(test::largestDifference(before.copy(margin), after.copy(margin)), 2);
    EXPECT_EQ(after.copy(margin), fresh.convertToFormat(after.format()).copy(margin));
}

// Between whole frames only the rows the scan band's edges cross are repainted (within the band
// its tint follows the row alone): after every frame those rows show what a fresh drawing of the
// moment shows. Around mid-cycle, where the band moves fastest and is tinted most.
TEST(RichBackdropTest, EveryFrameRepaintsTheRowsTheScanBandsEdgesCross)
{
    using namespace std::chrono_literals;
    ManualTimerSource timers;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new RichBackdrop(&window, defaultBackdropColors(), &timers);
    layout->addWidget(backdrop);
    window.resize(320, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ASSERT_TRUE(RichBackdropParts::isAnimating(*backdrop));
    timers.advance(8s);
    QCoreApplication::processEvents();
    for (int frame = 0; frame < 2 * RichBackdrop::wholeAreaEvery; ++frame) {
        SCOPED_TRACE(frame);
        const double before = backdrop::scanBandTop(backdrop->height(), RichBackdropParts::progress(*backdrop));
        timers.advance(RichBackdropParts::frameInterval);
        QCoreApplication::processEvents();
        const double after = backdrop::scanBandTop(backdrop->height(), RichBackdropParts::progress(*backdrop));
        ASSERT_GT(after, before + 1);
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        const QImage fresh = window.grab().toImage().convertToFormat(shown.format());
        for (const double edge : {after, after + backdrop::scanBandHeight}) {
            const QRect rows(0, int(std::floor(edge)) - 1, window.width(), 3);
            EXPECT_EQ(shown.copy(rows), fresh.copy(rows)) << "rows from " << rows.top();
        }
    }
}

// The uncovered region is kept from frame to frame and follows the widgets over the backdrop:
// after a cover (or a widget it lies in) is shown, hidden, moved, resized, added, removed or
// marked, the next whole frame repaints what was left open and not what is now covered. The
// probes lie beneath the middle of the covers' places (clear of their rounded corners), low
// enough that the scan band does not reach them.
TEST(RichBackdropTest, TheKeptUncoveredRegionFollowsTheCovers)
{
    struct Scene
    {
        QWidget *content = nullptr;
        QWidget *holder = nullptr; // a plain widget with the card in it, over the left probe
        CardFrame *card = nullptr;
        CardFrame *hiddenCard = nullptr; // over the right probe, not shown
        QWidget *plain = nullptr;        // over the right probe, no cover yet
    };
    const struct
    {
        const char *name;
        std::function<void(Scene &)> change;
        bool leftPainted, rightPainted;
    } cases[] = {
        {"nothing changes", [](Scene &) {}, false, true},
        {"cover moved over the other probe", [](Scene &s) { s.card->move(250 - 10, 0); }, true, false},
        {"cover resized over both", [](Scene &s) { s.card->resize(360, 120); }, false, false},
        {"cover shrunk off its probe", [](Scene &s) { s.card->resize(30, 30); }, true, true},
        {"cover hidden", [](Scene &s) { s.card->hide(); }, true, true},
        {"cover shown", [](Scene &s) { s.hiddenCard->show(); }, false, false},
        {"holder moved", [](Scene &s) { s.holder->move(240, 90); }, true, false},
        {"holder hidden", [](Scene &s) { s.holder->hide(); }, true, true},
        {"cover removed", [](Scene &s) { delete s.card; }, true, true},
        {"cover added",
         [](Scene &s) {
             auto *added = new CardFrame(s.content);
             added->setGeometry(250, 90, 120, 120);
             added->show();
         },
         false, false},
        {"widget marked as a cover", [](Scene &s) { markBackdropCover(s.plain, 0); }, false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        ManualTimerSource timers;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *backdrop = new RichBackdrop(&window, defaultBackdropColors(), &timers);
        layout->addWidget(backdrop);
        Scene scene;
        scene.content = new QWidget;
        backdrop->setContent(scene.content);
        auto *left = new PaintCount(scene.content);
        left->setGeometry(50, 130, 40, 40);
        auto *right = new PaintCount(scene.content);
        right->setGeometry(290, 130, 40, 40);
        scene.holder = new QWidget(scene.content);
        scene.holder->setGeometry(0, 90, 400, 130);
        scene.card = new CardFrame(scene.holder);
        scene.card->setGeometry(10, 0, 120, 120);
        scene.hiddenCard = new CardFrame(scene.content);
        scene.hiddenCard->setGeometry(250, 90, 120, 120);
        scene.hiddenCard->hide();
        scene.plain = new QWidget(scene.content);
        scene.plain->setGeometry(250, 90, 120, 120);
        window.resize(400, 240);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Up to the next frame that repaints the whole area.
        const auto wholeFrame = [&] {
            const std::uint64_t before = RichBackdropParts::wholeFrames(*backdrop);
            for (int i = 0;
                 i < RichBackdrop::wholeAreaAtLeastEvery && RichBackdropParts::wholeFrames(*backdrop) == before; ++i) {
                timers.advance(RichBackdropParts::frameInterval);
                QCoreApplication::processEvents();
            }
            ASSERT_GT(RichBackdropParts::wholeFrames(*backdrop), before);
        };
        wholeFrame();
        ASSERT_GT(right->paints, 0);

        row.change(scene);
        // Qt's own repaint of what the change exposed, which may take a pass to be asked for:
        // passes until two in a row paint neither probe (the clock stands, so no frame comes).
        for (int pass = 0, quiet = 0; quiet < 2; ++pass) {
            ASSERT_LT(pass, 20) << "the probes keep repainting";
            const int painted = left->paints + right->paints;
            QCoreApplication::processEvents();
            quiet = left->paints + right->paints == painted ? quiet + 1 : 0;
        }
        left->paints = right->paints = 0;
        wholeFrame();
        EXPECT_EQ(left->paints > 0, row.leftPainted);
        EXPECT_EQ(right->paints > 0, row.rightPainted);
        EXPECT_EQ(RichBackdropParts::uncoveredRegion(*backdrop).contains(QPoint(70, 150)), row.leftPainted);
    }
}

// A cover's outermost pixels stay in the frames (a border half a pixel in shows the backdrop
// through them) unless its fill reaches them whole; its rounded corners stay either way.
TEST(RichBackdropTest, ACoverLeavesItsEdgesToTheFramesUnlessItsFillReachesThem)
{
    RichBackdrop backdrop;
    backdrop.resize(400, 140);
    auto *content = new QWidget;
    backdrop.setContent(content);
    const auto cover = [content](int x, bool traced, bool solid) {
        auto *widget = new QWidget(content);
        widget->setGeometry(x, 10, 100, 100);
        markBackdropCover(widget, 8, {}, traced, solid);
    };
    cover(10, false, false);
    cover(150, false, true);
    cover(290, true, true);
    const QRegion uncovered = RichBackdropParts::uncoveredRegion(backdrop);
    const struct
    {
        QPoint at;
        bool painted;
    } points[] = {
        {{10, 60}, true},   {{60, 10}, true},   {{11, 60}, false},   {{60, 11}, false}, {{10, 10}, true},
        {{150, 60}, false}, {{200, 10}, false}, {{249, 60}, false},  {{150, 10}, true}, {{157, 17}, true},
        {{290, 60}, false}, {{340, 10}, false}, {{340, 109}, false}, {{290, 10}, true}, {{292, 18}, false},
    };
    for (const auto &point : points)
        EXPECT_EQ(uncovered.contains(point.at), point.painted) << point.at.x() << ", " << point.at.y();
}

TEST(RichBackdropTest, ScreenshotShowsTheLayersAndMovesWithTime)
{
    RichBackdrop backdrop;
    backdrop.resize(800, 600);
    RichBackdropParts::freezeAt(backdrop, 0.0);
    const QImage start = backdrop.grab().toImage();
    RichBackdropParts::freezeAt(backdrop, 0.5);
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
