/*
 * Drives a RiveFileView through loading, success and failure, and judges it by its phase and by
 * the colour of pixels in a grab. The file is written to a temporary directory, FakeDecoder turns
 * its bytes into a FilledAnimation or refuses them, and both count their calls in the fixture's
 * Counters. A load ends on the event loop, so a test calls settles() before it reads the final
 * phase or colour. Until that call the view is still pending, which some tests rely on to look at
 * the state in between.
 */
#include "features/common/presentation/rive_file_view.h"
#include "features/common/presentation/rive_file_view_parts.h"

#include "support/pool_work.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <stdexcept>

namespace bruneld {
namespace {

// Both colours are opaque because pixel() is compared as a whole QRgb, alpha included. They must
// differ from each other, since the colour alone tells which painter ran.
constexpr QRgb fallbackColour = 0xFFFF8800;
constexpr QRgb animationColour = 0xFF2244FF;

// Shared by reference between the fixture, its decoders and their animations, so it has to outlive
// them all.
struct Counters
{
    // Atomic so that decode() may count on another thread than the one the test reads on. The
    // plain advances has no such protection.
    std::atomic<int> decodes{0};
    int advances = 0;
};

class FilledAnimation final : public RiveAnimation
{
public:
    explicit FilledAnimation(Counters &counters) : m_counters(counters) {}
    void advance(double) override { ++m_counters.advances; }
    void paint(QPainter &painter, const QRectF &box) override
    {
        painter.fillRect(box, QColor::fromRgba(animationColour));
    }

private:
    Counters &m_counters;
};

// Decodes any bytes that start with "RIVE"; throws for "THROW", as a runtime refusing a file
// without an artboard might.
class FakeDecoder final : public RiveDecoder
{
public:
    explicit FakeDecoder(Counters &counters) : m_counters(counters) {}
    std::unique_ptr<RiveAnimation> decode(const QByteArray &bytes) override
    {
        // Counted before the bytes are looked at, so a refused file counts as a decode too.
        ++m_counters.decodes;
        if (bytes.startsWith("THROW"))
            throw std::runtime_error("no default artboard");
        return bytes.startsWith("RIVE") ? std::make_unique<FilledAnimation>(m_counters) : nullptr;
    }

private:
    Counters &m_counters;
};

void paintFallback(QPainter &painter, const QRectF &box)
{
    painter.fillRect(box, QColor::fromRgba(fallbackColour));
}

class RiveFileViewTest : public ::testing::Test
{
protected:
    // The QFile closes on return, which flushes the bytes before a view can open the path.
    // WriteOnly also truncates, so a name can be written again with other content.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    RiveDecoderFactory fakeDecoders()
    {
        // The lambda holds the fixture, so the factory may not be called after the test has ended.
        return [this] { return std::make_unique<FakeDecoder>(m_counters); };
    }

    // Turns of a timer as frequent as the view's frames, on the same event loop: a frame chain
    // still running would have had as many turns by then.
    static void framesPass(int frames)
    {
        int turns = 0;
        QTimer frame;
        frame.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frame, &QTimer::timeout, [&] { ++turns; });
        frame.start(16);
        // A failed ASSERT leaves this helper alone; the calling test runs on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return turns >= frames; }, 5000));
    }

    // Waiting runs the event loop, which lets a finished load reach the view. False means the view
    // was still pending after 5 seconds.
    bool settles(const RiveFileView &view)
    {
        return QTest::qWaitFor([&] { return RiveFileViewParts::phase(view) != RiveFileLoad::Phase::pending; }, 5000);
    }

    QTemporaryDir m_dir;
    Counters m_counters;
};

TEST_F(RiveFileViewTest, MissingFileShowsTheFallback)
{
    RiveFileView view(m_dir.filePath(QStringLiteral("missing.riv")), paintFallback, nullptr, fakeDecoders());
    view.resize(40, 40);
    ASSERT_TRUE(settles(view));
    EXPECT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::failed);
    EXPECT_EQ(view.grab().toImage().pixel(20, 20), fallbackColour);
    // A file that can't be read fails before a decoder is asked.
    EXPECT_EQ(m_counters.decodes, 0);
}

TEST_F(RiveFileViewTest, ExistingFileShowsTheSpinnerThenTheStandInsFallback)
{
    RiveFileView view(writeFile(QStringLiteral("a.riv"), "RIVE and more"), paintFallback);
    view.resize(60, 60);
    // The event loop has not run since the constructor, so the load can't have been delivered yet.
    EXPECT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::pending);
    const QImage spinner = view.grab().toImage();
    const QRgb background = spinner.pixel(0, 0);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Both limits are inclusive: x = 20 is 10 from the centre and counts as inside, x = 41
            // is 11 away and counts as outside.
            const bool drawn = spinner.pixel(x, y) != background;
            (std::abs(x - 30) <= 10 && std::abs(y - 30) <= 10 ? inside : outside) += drawn;
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0); // 20 x 20 in the centre

    ASSERT_TRUE(settles(view));
    EXPECT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::failed); // this build decodes nothing
    EXPECT_EQ(view.grab().toImage().pixel(30, 30), fallbackColour);
}

TEST_F(RiveFileViewTest, DecodedAnimationPlaysWhileShownAndAChangedPathLoadsAgain)
{
    const QString first = writeFile(QStringLiteral("a.riv"), "RIVE one");
    const QString second = writeFile(QStringLiteral("b.riv"), "RIVE two");
    RiveFileView view(first, paintFallback, nullptr, fakeDecoders());
    view.resize(40, 40);
    view.show();
    ASSERT_TRUE(settles(view));
    ASSERT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::loaded);
    EXPECT_EQ(view.grab().toImage().pixel(20, 20), animationColour);
    // Several advances are needed to show that each frame asks for the next one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_counters.advances >= 3; }, 3000));

    view.hide();
    const int advancesWhenHidden = m_counters.advances;
    framesPass(10);
    EXPECT_LE(m_counters.advances, advancesWhenHidden + 1); // the frame asked for before the hide

    RiveFileViewParts::setPath(view, first); // same path: the running animation stays
    EXPECT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::loaded);
    // The phase alone would not rule out a second load; the unchanged count does.
    EXPECT_EQ(m_counters.decodes, 1);
    RiveFileViewParts::setPath(view, second);
    EXPECT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::pending);
    ASSERT_TRUE(settles(view));
    EXPECT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::loaded);
    EXPECT_EQ(m_counters.decodes, 2);
}

TEST_F(RiveFileViewTest, UndecodableAndRefusedFilesShowTheFallback)
{
    // Each pass overwrites x.riv, after the view of the pass before has been destroyed.
    for (const QByteArray &bytes : {QByteArray("not rive"), QByteArray("THROW"), QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        RiveFileView view(writeFile(QStringLiteral("x.riv"), bytes), paintFallback, nullptr, fakeDecoders());
        view.resize(40, 40);
        ASSERT_TRUE(settles(view));
        EXPECT_EQ(RiveFileViewParts::phase(view), RiveFileLoad::Phase::failed);
        EXPECT_EQ(view.grab().toImage().pixel(20, 20), fallbackColour);
    }
    // Dropped while its file is still being read: the late result goes nowhere.
    auto early = std::make_unique<RiveFileView>(writeFile(QStringLiteral("y.riv"), "RIVE"), paintFallback, nullptr,
                                                fakeDecoders());
    early.reset();
    EXPECT_TRUE(test::poolWorkDelivered());
}

} // namespace
} // namespace bruneld
