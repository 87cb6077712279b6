// The timer and LCD ticker tiles: what they show, how they move, and that clicks pass through.

#include "features/host/presentation/live_tiles/desktop_ticker_marquee_parts.h"
#include "features/host/presentation/live_tiles/ticker_tile.h"
#include "features/host/presentation/live_tiles/ticker_tile_parts.h"
#include "features/host/presentation/live_tiles/timer_tile.h"
#include "features/host/presentation/live_tiles/timer_tile_parts.h"

#include "features/host/presentation/live_tiles/live_tile_fixture.h"

#include <QPaintEvent>
#include <QScreen>
#include <QTest>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class DisplayTileTest : public LiveTileTest
{
protected:
    // Builds inputs for a 60-second timer. The runtime values are laid over a copy of the action's
    // payload and win where a key is in both, while the action itself keeps the bare payload.
    LiveTileInputs timerInputs(Json runtime, bool compact = false)
    {
        const ActionDefinition timer{
            .id = "tea", .label = "Tea", .kind = ActionKind::timer, .payload = Json{{"duration", 60}}};
        Json merged = timer.payload;
        for (const auto &[key, value] : runtime.items())
            merged[key] = value;
        return {.action = timer, .accent = QColor(0x32, 0x6D, 0xFF), .compact = compact, .timerPayload = merged};
    }
    LiveTileInputs tickerInputs(Json payload)
    {
        return {.action = {.id = "lcd", .label = "News", .kind = ActionKind::lcdTicker, .payload = std::move(payload)},
                .accent = QColor(0x00, 0xA7, 0xA0)};
    }
    // Whether the label shows under the panel: the tile's picture against one with a blank label.
    bool drawsLabel(TickerTile *tile, const Json &payload)
    {
        // The reference tile has the same payload and size and differs only in its empty label, so
        // any difference in the pictures comes from the label. The tests call this before moving
        // the clock, while both tiles stand at the start of their scroll.
        LiveTileInputs blank = tickerInputs(payload);
        blank.action.label.clear();
        // The reference is owned here and deleted on return. If it could not be made, the answer
        // is false.
        std::unique_ptr<TickerTile> reference(makeTile<TickerTile>(LiveTileKind::lcdTicker, blank, tile->size()));
        return reference && tile->grab().toImage() != reference->grab().toImage();
    }
};

TEST_F(DisplayTileTest, TimerRingFollowsTheRunningTimer)
{
    auto *tile = makeTile<TimerTile>(
        LiveTileKind::timer, timerInputs({{"runtimeRemainingSeconds", 45}, {"runtimeIsRunning", true}}), {160, 160});
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(TimerTileParts::statusText(*tile), QStringLiteral("Counting down"));
    EXPECT_EQ(TimerTileParts::shownProgress(*tile), 0) << "the ring fills from empty";
    timers.advance(850ms);
    // 45 of 60 seconds remain, so 15 / 60 = 0.25 of the ring is filled once the 850 ms have let
    // its animation finish.
    EXPECT_DOUBLE_EQ(TimerTileParts::shownProgress(*tile), 0.25);

    tile->setInputs(
        timerInputs({{"runtimeRemainingSeconds", 0}, {"runtimeIsFinished", true}, {"runtimeAwaitingTapReset", true}}));
    // The language changes while the tile exists, so the status must be put into words anew and
    // not kept from when the tile was made.
    settings.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(TimerTileParts::statusText(*tile), QStringLiteral("タップで戻す"));
    timers.advance(420ms);
    // With 0 seconds left the whole 60 have passed, so the ring ends full after its animation.
    EXPECT_DOUBLE_EQ(TimerTileParts::shownProgress(*tile), 1.0);
    EXPECT_EQ(TimerTileParts::colour(*tile), QColor::fromRgba(0xFFD75A44)) << "finished is red whatever the accent";
    EXPECT_LE(TimerTileParts::naturalSize(*tile).height(), 160);
}

TEST_F(DisplayTileTest, TimerContentIsScaledDownInSmallTiles)
{
    auto *tile = makeTile<TimerTile>(LiveTileKind::timer, timerInputs(Json::object(), true), {60, 60});
    ASSERT_TRUE(tile);
    // The content wants more than the tile's 60 pixels, which makes sure the grab below really
    // draws it scaled down.
    EXPECT_GT(TimerTileParts::naturalSize(*tile).height(), 60);
    const QImage picture = tile->grab().toImage();
    EXPECT_FALSE(picture.isNull());
}

TEST_F(DisplayTileTest, TickerCycleRestartsOnlyWhenItsLengthChanges)
{
    auto *tile = makeTile<TickerTile>(LiveTileKind::lcdTicker, tickerInputs({{"text", "A||B"}}), {200, 80});
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(TickerTileParts::isScrolling(*tile));
    EXPECT_TRUE(drawsLabel(tile, {{"text", "A||B"}}));
    const DesktopTickerMarquee &marquee = TickerTileParts::marquee(*tile);
    // The payload names no speed, so the cycle must match the one for a speed of 32.
    EXPECT_EQ(DesktopTickerMarqueeParts::cycle(marquee),
              tickerMarqueeCycle(DesktopTickerMarqueeParts::segmentWidth(marquee), 32));
    EXPECT_GE(DesktopTickerMarqueeParts::cycle(marquee), 4000ms);
    EXPECT_GE(DesktopTickerMarqueeParts::copies(marquee), 2);

    // A cycle lasts at least 4000 ms, so after 1000 ms the scroll is at most a quarter through and
    // cannot have wrapped back to 0.
    timers.advance(1000ms);
    const double progress = marquee.progress();
    EXPECT_GT(progress, 0);
    EXPECT_LT(DesktopTickerMarqueeParts::shift(marquee), 0);
    // A new label leaves the cycle as it was: the scroll goes on.
    tile->setInputs(tickerInputs({{"text", "A||B"}, {"scrollDirection", "left"}}));
    // The clock has not moved since the progress was read, so any difference would mean that
    // setInputs() restarted the scroll.
    EXPECT_DOUBLE_EQ(marquee.progress(), progress);

    // A long text takes longer than 4 s a cycle: the scroll starts over.
    tile->setInputs(tickerInputs({{"text", QString(80, u'W').toStdString()}, {"scrollSpeed", 18}}));
    // Width and speed both change, and the cycle has to leave the 4000 ms it can have with a short
    // text. Only then does the check for a restart mean something.
    EXPECT_GT(DesktopTickerMarqueeParts::cycle(marquee), 4000ms);
    EXPECT_EQ(DesktopTickerMarqueeParts::cycle(marquee),
              tickerMarqueeCycle(DesktopTickerMarqueeParts::segmentWidth(marquee), 18));
    EXPECT_EQ(marquee.progress(), 0);

    tile->hide();
    EXPECT_FALSE(TickerTileParts::isScrolling(*tile)) << "no frames while hidden";
}

// Its frames repaint the scrolling row alone, and what they leave shows as the whole tile drawn
// afresh at the same moment: panel, rim and label included.
TEST_F(DisplayTileTest, TickerFramesRepaintOnlyTheRowAndMatchAFreshDrawing)
{
    auto *tile = makeTile<TickerTile>(LiveTileKind::lcdTicker, tickerInputs({{"text", "Frames and rims"}}), {220, 80});
    ASSERT_TRUE(tile && drawsLabel(tile, {{"text", "Frames and rims"}}));
    // The picture compared at the end is read from the screen, so the window must really be shown
    // there first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents(); // the first paint, before the frames are recorded
    struct PaintRegions : QObject
    {
        // Gathers the union of all repainted regions, so a single frame that paints too much is
        // enough to fail the checks.
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            // The events are only watched. Returning true would swallow them and the tile would
            // never paint.
            return false;
        }
    } regions;
    tile->installEventFilter(&regions);
    // Twelve steps of 33 ms make 396 ms of scrolling, with events processed after each so that
    // every frame can paint separately.
    for (int i = 0; i < 12; ++i) {
        timers.advance(33ms);
        QCoreApplication::processEvents(); // the frame's repaint
    }
    tile->removeEventFilter(&regions);
    ASSERT_FALSE(regions.painted.isEmpty());
    const QRectF panel = TickerTileParts::panelRect(*tile);
    EXPECT_TRUE(panel.contains(QRectF(regions.painted.boundingRect()))) << "the frames reached beyond the panel";
    // The repainted height must stay more than 8 pixels below the panel's, so repainting the whole
    // panel each frame fails even though it lies inside it.
    EXPECT_LT(regions.painted.boundingRect().height(), panel.height() - 8);

    // grabWindow() reads what the partial repaints have left on the screen, while grab() draws
    // everything again. Stale or damaged pixels appear only in the first. Both need one format
    // before they can be compared.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QImage fresh = window->grab().toImage().convertToFormat(shown.format());
    EXPECT_EQ(shown.copy(tile->geometry()), fresh.copy(tile->geometry()));
}

TEST_F(DisplayTileTest, TickerRightScrollsTheOtherWay)
{
    auto *tile = makeTile<TickerTile>(LiveTileKind::lcdTicker,
                                      tickerInputs({{"text", "Hello"}, {"scrollDirection", "right"}}), {200, 40});
    ASSERT_TRUE(tile);
    // At 40 pixels high the tile has no room for its label, unlike the 80-pixel tiles above.
    EXPECT_FALSE(drawsLabel(tile, {{"text", "Hello"}, {"scrollDirection", "right"}}));
    timers.advance(1000ms);
    const DesktopTickerMarquee &marquee = TickerTileParts::marquee(*tile);
    // Scrolling right runs from minus one segment up to 0. With a segment 100 wide and a progress
    // of 0.25 the shift is -75, where scrolling left would be moving away from 0.
    EXPECT_DOUBLE_EQ(DesktopTickerMarqueeParts::shift(marquee),
                     -DesktopTickerMarqueeParts::segmentWidth(marquee) * (1 - marquee.progress()));
}

} // namespace
} // namespace bruneld::test
