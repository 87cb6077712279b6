// The full-window deck on the host home screen: which profile it shows, its pages and swipe,
// its tiles, the runs of a click and the ways out.

#include "app/paint_helpers.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_view.h"
#include "features/host/presentation/deck/desktop_fullscreen_view_parts.h"
#include "features/host/presentation/live_tiles/scraping_tile.h"
#include "features/host/presentation/live_tiles/scraping_tile_parts.h"
#include "features/host/presentation/live_tiles/ticker_tile.h"
#include "features/host/presentation/live_tiles/ticker_tile_parts.h"
#include "features/host/presentation/live_tiles/timer_tile.h"
#include "features/host/presentation/live_tiles/timer_tile_parts.h"
#include "features/host/presentation/live_tiles/wheel_tile.h"
#include "features/host/presentation/live_tiles/wheel_tile_parts.h"
#include "features/host/presentation/window/message_bar.h"

#include "features/host/presentation/deck/fullscreen_parts.h"
#include "features/host/presentation/host_screen_fixture.h"
#include "support/live_content_of.h"
#include "support/local_http_server.h"

#include <gmock/gmock.h>

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;

// The hotkey doubles as the label, so the tile is not taken for an empty one. Extra payload, such
// as spans, is kept, but a "value" in it is overwritten by the hotkey.
ActionDefinition key(std::string id, std::string hotkey, Json payload = Json::object())
{
    payload["value"] = hotkey;
    return {.id = std::move(id), .label = hotkey, .payload = std::move(payload)};
}

// Three rows of five give 15 cells a page, the number behind the page counts in these tests. Spare
// cells become empty tiles.
Profile deckProfile(std::string id, std::vector<ActionDefinition> actions, bool primary = true)
{
    return {.id = id,
            .name = "Deck " + id,
            .actions = std::move(actions),
            .isPrimary = primary,
            .gridRows = 3,
            .gridColumns = 5,
            .focusBeforeAction = false};
}

class DeckTest : public HostScreenTest
{
protected:
    // Fullscreen is switched on before a test opens the screen, so the deck comes up with it.
    void SetUp() override
    {
        startHosting();
        settings.setDesktopFullscreen(true);
    }

    // Makes the profile the only primary one and opens the deck.
    DesktopFullscreenView &open(const Profile &profile, QSize windowSize = {1100, 820})
    {
        // Added as not primary whatever the caller's profile says, so it is setActiveProfile()
        // that makes it the one to show, as it would be in use.
        runTask(host->addProfile(profile.copyWith({.isPrimary = false})));
        runTask(host->setActiveProfile(profile.id));
        openScreen(windowSize);
        settleEvents();
        EXPECT_NE(screen->findChild<DesktopFullscreenView *>(), nullptr);
        // The reference is good only while the deck is up: switching fullscreen off removes the
        // view. Tests that leave the deck ask deck() again, which then gives null.
        return *screen->findChild<DesktopFullscreenView *>();
    }
    DesktopFullscreenView *deck() const { return screen->findChild<DesktopFullscreenView *>(); }
    // Finds a tile by its action on the page now shown. Null means that the action has no tile
    // there, for example because a larger tile covers its cell or it is on another page.
    DesktopDeckTile *tile(const std::string &actionId) const
    {
        for (DesktopDeckTile *candidate : DesktopFullscreenGridParts::tiles(*fullscreenGridOf(deck())))
            if (DesktopDeckTileParts::action(*candidate).id == actionId)
                return candidate;
        return nullptr;
    }
    // A horizontal drag from the widget's centre: dx pixels in `duration`, on the scope's clock.
    void drag(QWidget *from, int dx, std::chrono::milliseconds duration)
    {
        const QPoint start = from->rect().center();
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        // The clock moves between press and move, and this gives the drag its speed: 301 pixels in
        // 1000 ms is a slow swipe, 800 in 100 ms a fast one.
        timers.advance(duration);
        QTest::mouseMove(from, start + QPoint(dx, 0));
        QTest::mouseRelease(from, Qt::LeftButton, {}, start + QPoint(dx, 0));
        settleEvents();
    }
    // An empty string stands for no bar at all, so tests can check that nothing was reported.
    QString barText() const
    {
        MessageBar *bar = MessageBar::current(window.get());
        return bar ? bar->text() : QString();
    }
};

TEST_F(DeckTest, ShowsThePrimaryProfileWhateverTheTabSelected)
{
    // Added first and not primary, so a deck that simply took the first profile would show "a"
    // instead of "b".
    runTask(host->addProfile(deckProfile("first", {key("a", "a")}, false)));
    DesktopFullscreenView &view = open(deckProfile("second", {key("b", "b")}));
    EXPECT_EQ(DesktopFullscreenViewParts::view(view).profileId, "second");
    EXPECT_NE(tile("b"), nullptr);
    EXPECT_EQ(fullscreenExitOf(&view)->text(), QStringLiteral("Exit (Esc)"));
    // Escape reaches the deck as a key event, so it has to hold the focus as soon as it opens.
    EXPECT_TRUE(view.hasFocus());

    // No profile has this id. The deck then has none to show, although two are still stored, and
    // must not fall back to either.
    runTask(host->setActiveProfile("no-such-profile"));
    settleEvents();
    EXPECT_FALSE(DesktopFullscreenViewParts::view(view).hasProfile);
    auto *text = view.findChild<QLabel *>(QStringLiteral("noActiveProfile"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("No active profile"));
    EXPECT_EQ(fullscreenExitOf(&view)->text(), QStringLiteral("Exit Fullscreen"));
    // This state has its own exit button, and the one that mentions Esc is hidden. The label
    // agrees with the key, which has no effect here.
    EXPECT_FALSE(view.findChild<QPushButton *>(QStringLiteral("fullscreenExitEsc"))->isVisible());
    // Escape does nothing here; only the button leaves.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(settings.desktopFullscreen());
    // The click changes the setting, and the view goes once the events have been handled; hence
    // the settling before the search for it.
    QTest::mouseClick(fullscreenExitOf(&view), Qt::LeftButton);
    settleEvents();
    EXPECT_FALSE(settings.desktopFullscreen());
    EXPECT_EQ(screen->findChild<DesktopFullscreenView *>(), nullptr);
}

TEST_F(DeckTest, PagesChevronsChipsAndTheSwipe)
{
    std::vector<ActionDefinition> actions;
    // 31 actions over 15 cells make pages of 15, 15 and 1, so there are three chips. The remainder
    // keeps the hotkeys within f1 to f12.
    for (int i = 0; i < 31; ++i)
        actions.push_back(key("k" + std::to_string(i), "f" + std::to_string(i % 12 + 1)));
    DesktopFullscreenView &view = open(deckProfile("paged", actions));
    ASSERT_TRUE(fullscreenPageBarOf(&view)->isVisible());
    ASSERT_EQ(fullscreenChipsOf(&view).size(), 3);
    EXPECT_FALSE(fullscreenPreviousOf(&view)->isEnabled());

    // Chips and pages both count from 0, so the third chip opens page 2, the last one, and the way
    // forward is disabled.
    QTest::mouseClick(fullscreenChipsOf(&view)[2], Qt::LeftButton);
    EXPECT_EQ(DesktopFullscreenViewParts::view(view).shownPage, 2);
    EXPECT_FALSE(fullscreenNextOf(&view)->isEnabled());
    EXPECT_TRUE(fullscreenPreviousOf(&view)->isEnabled());

    // The rows run in sequence from page 2. A drag to the left asks for the next page, which does
    // not exist, so it stays at 2. 300 in either direction is not enough, 301 is: two of them lead
    // to 1 and 0, a third stays at 0, and -301 goes forward to 1.
    const struct
    {
        int dx;
        int page;
    } swipes[] = {{-301, 2}, {300, 2}, {-300, 2}, {301, 1}, {301, 0}, {301, 0}, {-301, 1}};
    for (const auto &swipe : swipes) {
        // The tile is looked up for each swipe because a page turn changes which tiles are shown.
        drag(tile(DesktopFullscreenViewParts::view(view).tiles.back().action.id), swipe.dx, 1000ms);
        EXPECT_EQ(DesktopFullscreenViewParts::view(view).shownPage, swipe.page) << swipe.dx;
    }
    settleEvents();
    // Each drag pressed and released on a tile. Had one also counted as a click, its hotkey would
    // have been sent and recorded here.
    EXPECT_TRUE(automation.lines().empty()) << "a swipe is no click";

    // The page stays while the deck does: refreshes keep it.
    runTask(host->updateProfile(host->activeProfile()->copyWith({.name = "Renamed"})));
    settleEvents();
    EXPECT_EQ(DesktopFullscreenViewParts::view(view).shownPage, 1);
    EXPECT_EQ(DesktopFullscreenViewParts::pageIndex(view), 1);
}

TEST_F(DeckTest, OnePageHasNoBarAndNoSwipe)
{
    DesktopFullscreenView &view = open(deckProfile("one", {key("a", "a")}));
    EXPECT_FALSE(fullscreenPageBarOf(&view)->isVisible());
    // At 800 pixels in a tenth of a second this is far beyond what turned the page in the test
    // above, so the single page is what stops it.
    drag(tile("a"), -800, 100ms);
    EXPECT_EQ(DesktopFullscreenViewParts::view(view).shownPage, 0);
}

TEST_F(DeckTest, ADragInsideAWheelIsTheWheels)
{
    DesktopFullscreenView &view =
        open(deckProfile("wheel", {ActionDefinition{.id = "dial",
                                                    .label = "Dial",
                                                    .kind = ActionKind::keyLogic,
                                                    .payload = {{"controlSurface", "wheel"}, {"rowSpan", 2}}},
                                   key("a", "a"), key("b", "b"), key("c", "c"), key("d", "d"), key("e", "e"),
                                   key("f", "f"), key("g", "g"), key("h", "h"), key("i", "i"), key("j", "j"),
                                   key("k", "k"), key("l", "l"), key("m", "m"), key("n", "n"), key("o", "o")}));
    // The dial and 15 keys are 16 actions, one more than a page holds. Without a second page the
    // swipe would have nowhere to go and the test would prove nothing.
    ASSERT_EQ(DesktopFullscreenViewParts::view(view).pageCount, 2);
    DesktopDeckTile *dialTile = tile("dial");
    ASSERT_TRUE(dialTile);
    auto *wheel = dynamic_cast<WheelTile *>(liveContentOf(dialTile));
    ASSERT_TRUE(wheel);
    // Starts 20 pixels right of the centre, since a point exactly at the centre has no direction
    // from it. The move of -200 ends 180 pixels to the left, which is half a turn around the
    // wheel.
    const QPoint inSquare = wheel->squareRect().center().toPoint() + QPoint(20, 0);
    QTest::mousePress(wheel, Qt::LeftButton, {}, inSquare);
    timers.advance(100ms);
    QTest::mouseMove(wheel, inSquare + QPoint(-200, 0));
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, inSquare + QPoint(-200, 0));
    // 200 pixels in 100 ms would be a quick swipe on an ordinary tile. The page stays at 0 because
    // the wheel keeps the drag, and its rotation shows that it used it.
    EXPECT_EQ(DesktopFullscreenViewParts::view(view).shownPage, 0);
    EXPECT_NE(WheelTileParts::rotation(*wheel), 0);
}

TEST_F(DeckTest, SpannedAndEmptyTiles)
{
    // Placed in cell 0, two cells wide and high. "under" stands next in the list and so belongs to
    // cell 1, inside the span; "off" and "blank" follow in cells 2 and 3.
    const ActionDefinition big = key("big", "f1", {{"rowSpan", 2}, {"columnSpan", 2}});
    ActionDefinition off = key("off", "f2");
    off.isEnabled = false;
    ActionDefinition blank = key("blank", "f3");
    blank.label = "  ";
    DesktopFullscreenView &view = open(deckProfile("spans", {big, key("under", "f4"), off, blank}));
    const DeckGridGeometry &geometry = DesktopFullscreenGridParts::geometry(*fullscreenGridOf(&view));
    DesktopDeckTile *bigTile = tile("big");
    ASSERT_TRUE(bigTile);
    // A span of two cells includes the 12 pixels of gap between them. The fractional size is cut
    // to whole pixels, as the widget's is.
    EXPECT_EQ(bigTile->size(), QSize(int(2 * geometry.cellWidth + 12), int(2 * geometry.cellHeight + 12)));
    // With five columns the square covers cells 0 and 1 and, one row down, 5 and 6. The tile is
    // found at its first cell, and the other three have none.
    for (int covered : {1, 5, 6})
        EXPECT_EQ(DesktopFullscreenGridParts::tileAtCell(*fullscreenGridOf(&view), covered), nullptr) << covered;
    EXPECT_EQ(tile("under"), nullptr) << "hidden under the span";

    // An empty tile does not take the press: it goes on to the grid behind, as on a gap.
    struct GridPresses : QObject
    {
        QObject *grid = nullptr;
        int count = 0;
        // Looks without interfering: false lets the event go on to the grid, so watching does not
        // change what a press does.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == grid && event->type() == QEvent::MouseButtonPress)
                ++count;
            return false;
        }
    } presses;
    presses.grid = fullscreenGridOf(&view);
    presses.grid->installEventFilter(&presses);
    // A disabled action and one whose label is only spaces count as empty, just like a cell
    // without an action.
    for (int cell : {2, 3}) {
        DesktopDeckTile *empty = DesktopFullscreenGridParts::tileAtCell(*fullscreenGridOf(&view), cell);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(DesktopDeckTileParts::isEmpty(*empty));
        EXPECT_EQ(empty->accessibleName(), QStringLiteral("Empty"));
        const int before = presses.count;
        QTest::mouseClick(empty, Qt::LeftButton);
        // Qt hands a mouse press that a widget ignores to its parent. The grid seeing exactly one
        // more press shows that the tile ignored it.
        EXPECT_EQ(presses.count, before + 1) << "the empty tile kept the press: " << cell;
    }
    settleEvents();
    EXPECT_TRUE(automation.lines().empty());

    QTest::mouseClick(bigTile, Qt::LeftButton);
    // Still 2, one from each empty tile: the press on the big tile did not reach the grid.
    EXPECT_EQ(presses.count, 2) << "a live tile keeps its press";
    presses.grid->removeEventFilter(&presses);
    // The hotkey is sent after the click has returned, so the record is awaited and not read at
    // once.
    EXPECT_TRUE(waitUntil([&] { return !automation.lines().empty(); }));
    EXPECT_THAT(automation.lines(), Contains("sendKeystroke(f1)"));
    EXPECT_EQ(barText(), QString()) << "a keystroke shows nothing on success";
}

TEST_F(DeckTest, TileBodiesLookAsTheirShapeDrawnDirectly)
{
    // Tiles make their bodies from pictures shared by every tile of a size and look: what they
    // show must be the rounded fill, the accent's glow from the upper left and the border.
    ActionDefinition off = key("off", "f2");
    off.isEnabled = false;
    open(deckProfile("bodies", {key("save", "ctrl+s"), off, key("undo", "ctrl+z")}));
    // Cells 0 and 2 hold live tiles, cell 1 the disabled action and cell 3 no action, so both
    // looks appear twice and shared pictures are put to use.
    for (const int cell : {0, 1, 2, 3}) {
        DesktopDeckTile *shown = DesktopFullscreenGridParts::tileAtCell(*fullscreenGridOf(deck()), cell);
        ASSERT_TRUE(shown);
        const QSizeF size(shown->size());
        // Both pictures start fully transparent in the same format, so the translucent fills can
        // be compared directly, without a background mixed in.
        const auto canvas = [&] {
            QImage image(shown->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        QImage drawn = canvas();
        // Passing DrawChildren alone leaves out the window background, which would otherwise be
        // painted behind the rounded corners.
        shown->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts
            // the border exactly on the outermost pixels instead of smearing it over two.
            shape.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
            painter.fillPath(shape, withAlpha(Qt::white, DesktopDeckTileParts::isEmpty(*shown) ? 0.03 : 0.08));
            if (!DesktopDeckTileParts::isEmpty(*shown)) {
                // The glow starts at the tile's upper left corner and reaches 0.9 of its longer
                // side. A tile 200 wide and 100 high would fade out at 180 pixels.
                QRadialGradient gradient(QPointF(0, 0), 0.9 * std::max(size.width(), size.height()));
                gradient.setColorAt(0, withAlpha(DesktopDeckTileParts::accent(*shown), 0.20));
                gradient.setColorAt(1, withAlpha(DesktopDeckTileParts::accent(*shown), 0));
                painter.fillPath(shape, gradient);
            }
            // The border is drawn last, over fill and glow, because translucent layers in another
            // order mix to another colour.
            painter.setPen(QPen(withAlpha(Qt::white, DesktopDeckTileParts::isEmpty(*shown) ? 0.08 : 0.16), 1));
            painter.drawPath(shape);
        }
        // The frame around the content: the icon and label are drawn over the middle.
        const QRect content = shown->rect().adjusted(DesktopDeckTileParts::sizeClass(*shown).innerMargin - 1,
                                                     DesktopDeckTileParts::sizeClass(*shown).innerMargin - 1,
                                                     1 - DesktopDeckTileParts::sizeClass(*shown).innerMargin,
                                                     1 - DesktopDeckTileParts::sizeClass(*shown).innerMargin);
        int largest = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // What is left is the outer frame, one pixel narrower than the tile's inner
                // margin, so antialiased icon or text edges do not count as differences.
                if (content.contains(x, y))
                    continue;
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                // Keeps the worst difference of any channel at any pixel, so one wrong corner
                // cannot be averaged away.
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        // Two steps out of 255 allow for rounding when a stored picture is drawn instead of the
        // shape itself.
        EXPECT_LE(largest, 2) << "cell " << cell;
    }
}

TEST_F(DeckTest, TileSizeClassesFollowTheArea)
{
    // 436 px of grid area with 5 columns: 77.6 px cells, compact but not tight.
    DesktopFullscreenView &narrow = open(deckProfile("narrow", {key("a", "a")}), {436 + 64, 600});
    EXPECT_DOUBLE_EQ(fullscreenGridOf(&narrow)->width(), 436);
    // The width works out as (436 - 4 gaps of 12) / 5 = 388 / 5 = 77.6.
    EXPECT_NEAR(DesktopFullscreenGridParts::geometry(*fullscreenGridOf(&narrow)).cellWidth, 77.6, 1e-9);
    EXPECT_TRUE(DesktopDeckTileParts::sizeClass(*tile("a")).compact);
    EXPECT_FALSE(DesktopDeckTileParts::sizeClass(*tile("a")).tight);

    window->resize(2400 + 64, 900);
    // A window system may apply a resize later, so the new size is awaited before the layout is
    // measured.
    EXPECT_TRUE(waitUntil([&] { return window->size() == QSize(2400 + 64, 900); }));
    settleEvents();
    const DeckGridGeometry &wide = DesktopFullscreenGridParts::geometry(*fullscreenGridOf(deck()));
    // The 2400 pixels would allow (2400 - 48) / 5 = 470.4 a cell, but cells stop growing at 300.
    // The grid is then 5 x 300 + 48 = 1548 wide, which leaves 426 on either side.
    EXPECT_EQ(wide.cellWidth, 300);
    EXPECT_NEAR(wide.grid.left(), fullscreenGridOf(deck())->width() - wide.grid.right(), 1e-9) << "centred";
    EXPECT_GT(wide.grid.left(), 100);
    EXPECT_EQ(tile("a")->width(), 300);
    // A default size class serves as the yardstick, so larger tiles must get larger labels without
    // fixing the exact size here.
    EXPECT_GT(DesktopDeckTileParts::sizeClass(*tile("a")).labelFontSize, DeckTileSizeClass{}.labelFontSize);
}

TEST_F(DeckTest, APageLargerThanTheWindowMakesTilesOnlyForTheCellsInView)
{
    std::vector<ActionDefinition> actions;
    for (int i = 0; i < 40 * 40; ++i)
        actions.push_back(
            {.id = "k" + std::to_string(i), .label = "Key " + std::to_string(i), .payload = {{"value", "f1"}}});
    Profile large = deckProfile("large", std::move(actions));
    // 40 x 40 cells put all 1600 actions on a single page, so what limits the tiles is the window
    // and not paging.
    large.gridRows = large.gridColumns = 40;
    DesktopFullscreenView &view = open(large);
    // Each cell has a tile exactly while it (or its shadow) reaches into the grid's area, at its place.
    const auto expectTilesFollowTheArea = [&](const char *when) {
        DesktopFullscreenGrid *grid = fullscreenGridOf(deck());
        const DeckGridGeometry &geometry = DesktopFullscreenGridParts::geometry(*grid);
        int inView = 0;
        for (int cell = 0; cell < 40 * 40; ++cell) {
            // Cells are numbered row by row: cell 820 is row 820 / 40 = 20, column 820 % 40 = 20.
            const QRect place = geometry.cellRect(cell / 40, cell % 40).toRect();
            // The shadow reaches 4 pixels to each side and 8 below, but not above. A tile just
            // outside the area may therefore still have to exist for its shadow to be seen.
            const bool shows = grid->rect().intersects(place.adjusted(-4, 0, 4, 8));
            inView += shows;
            DesktopDeckTile *tile = DesktopFullscreenGridParts::tileAtCell(*grid, cell);
            // Checks both directions: a missing tile in view and a leftover out of view both fail.
            // The assertion leaves this lambda only, and the test itself goes on.
            ASSERT_EQ(tile != nullptr, shows) << when << ", cell " << cell;
            if (tile) {
                EXPECT_EQ(tile->geometry(), place) << when << ", cell " << cell;
            }
        }
        // Without this, a grid with no cell in view and no tiles would pass every check above.
        EXPECT_GT(inView, 0) << when;
        // Counts the real child widgets, which also finds tiles that were merely hidden or
        // forgotten by the lookup and would still cost memory.
        EXPECT_EQ(int(grid->findChildren<DesktopDeckTile *>().size()), inView) << when << ": no tiles kept out of view";
    };
    expectTilesFollowTheArea("shown");
    // The page is larger than the window and lies centred in it, so its first cell is outside on
    // the upper left.
    EXPECT_EQ(DesktopFullscreenGridParts::tileAtCell(*fullscreenGridOf(&view), 0), nullptr)
        << "the far corner is cut off";

    // The middle tile is the page's own: named and pressed as before.
    DesktopDeckTile *middle = DesktopFullscreenGridParts::tileAtCell(*fullscreenGridOf(&view), 20 * 40 + 20);
    ASSERT_TRUE(middle);
    // The action's number equals its cell, which shows that skipping the tiles out of view does
    // not shift the others.
    EXPECT_EQ(DesktopDeckTileParts::action(*middle).id, "k820");
    EXPECT_EQ(middle->accessibleName(), QStringLiteral("Key 820"));
    QTest::mouseClick(middle, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !automation.lines().empty(); }));
    EXPECT_THAT(automation.lines(), Contains("sendKeystroke(f1)"));

    // A wider window shows more of the page, a narrower one lets the tiles beyond it go.
    for (const QSize size : {QSize(2000, 900), QSize(700, 600)}) {
        window->resize(size);
        // The next check reads the grid's current area, so it has to wait until the new size and
        // its layout are in effect.
        EXPECT_TRUE(waitUntil([&] { return window->size() == size; }));
        settleEvents();
        expectTilesFollowTheArea(size.width() == 2000 ? "wider" : "narrower");
    }
}

TEST_F(DeckTest, ScrapingResultsAndFailuresShowInBars)
{
    LocalHttpServer server;
    server.route("/price", {.body = "<div class='price'>1,234</div>"});
    const ActionDefinition scraping{.id = "price",
                                    .label = "Price",
                                    .kind = ActionKind::scraping,
                                    .payload = {{"url", server.url("/price").toStdString()}, {"selector", ".price"}}};
    DesktopFullscreenView &view = open(deckProfile("scrape", {scraping}));
    DesktopDeckTile *priceTile = tile("price");
    ASSERT_TRUE(priceTile);
    ASSERT_TRUE(liveContentOf(priceTile));
    QTest::mouseClick(priceTile, Qt::LeftButton);
    // The click leads to a fetch over a local connection, so the text arrives after some real
    // time.
    ASSERT_TRUE(waitUntil([&] { return !barText().isEmpty(); }));
    // The engine's result text, as it gives it.
    EXPECT_EQ(barText(), QStringLiteral("Scraped: 1,234"));
    EXPECT_EQ(MessageBar::current(window.get())->kind(), MessageBar::Kind::info);

    // No action with this id is stored and so no tile can be clicked for it. Calling the view
    // directly stands for a tile whose action vanished just before its click was handled.
    DesktopFullscreenViewParts::executeAction(view, ActionDefinition{.id = "ghost", .label = "Ghost"});
    // Waits for the start of the new text, because the bar with the scraped price may still be up
    // and would satisfy a check for any text.
    ASSERT_TRUE(waitUntil([&] { return barText().startsWith(QStringLiteral("Could not")); }));
    EXPECT_EQ(barText(), QStringLiteral("Could not run \"Ghost\": This tile is no longer on the computer."));
    EXPECT_EQ(MessageBar::current(window.get())->kind(), MessageBar::Kind::failure);

    settings.setLanguage(AppLanguage::japanese);
    DesktopFullscreenViewParts::executeAction(view, ActionDefinition{.id = "ghost", .label = "Ghost"});
    // The English failure may still be showing, so the wait looks for the opening bracket that the
    // Japanese sentence starts with.
    ASSERT_TRUE(waitUntil([&] { return barText().startsWith(QStringLiteral("「")); }));
    // The sentence around it follows the language, while the reason is passed through in English
    // as it was given.
    EXPECT_EQ(barText(), QStringLiteral("「Ghost」を実行できませんでした: This tile is no longer on the computer."));
}

TEST_F(DeckTest, EscapeLeavesOnceOnKeyDown)
{
    DesktopFullscreenView &view = open(deckProfile("esc", {key("a", "a")}));
    // The last argument marks the event as an auto-repeat, as sent while a key is held down.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view, &repeat);
    // A new event starts out accepted, so finding it not accepted means that the deck declined it
    // and left it to others.
    EXPECT_FALSE(repeat.isAccepted()) << "repeats pass on";
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&view, &other);
    EXPECT_FALSE(other.isAccepted());
    EXPECT_TRUE(settings.desktopFullscreen());

    // A press without a release: the deck has to leave on key down already.
    QTest::keyPress(&view, Qt::Key_Escape);
    EXPECT_FALSE(settings.desktopFullscreen());
    settleEvents();
    EXPECT_EQ(deck(), nullptr);
    // The held key's repeats reach whatever has the focus now: the deck stays off.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    // By now the deck is gone, so the repeat goes to the screen behind it. It must not act on
    // Escape in a way that toggles fullscreen again.
    QApplication::sendEvent(screen, &held);
    settleEvents();
    EXPECT_FALSE(settings.desktopFullscreen());
}

TEST_F(DeckTest, AFinishedTimerTileTurnsRed)
{
    const ActionDefinition timer{.id = "tea", .label = "Tea", .kind = ActionKind::timer, .payload = {{"duration", 2}}};
    open(deckProfile("timers", {timer}));
    DesktopDeckTile *teaTile = tile("tea");
    ASSERT_TRUE(teaTile);
    ASSERT_TRUE(liveContentOf(teaTile));
    EXPECT_FALSE(DesktopDeckTileParts::isFinishedTimer(*teaTile));
    QTest::mouseClick(teaTile, Qt::LeftButton);
    settleEvents();
    // The timer lasts two seconds and the clock is moved one second at a time, with events handled
    // in between, so each tick is processed as in a real run.
    timers.advance(1s);
    settleEvents();
    timers.advance(1s);
    settleEvents();
    ASSERT_TRUE(waitUntil([&] { return DesktopDeckTileParts::isFinishedTimer(*tile("tea")); }));
    // Comparing pointers shows that the updates changed the existing tile. A replaced one would
    // lose its state and make teaTile a dangling pointer.
    EXPECT_EQ(tile("tea"), teaTile) << "the tile is reused";
}

// Counts the paint events of every widget it watches, and keeps what each one painted.
class PaintCounter final : public QObject
{
public:
    // Watches the widgets that exist now. One created later is not counted, so the counter is made
    // once the deck has settled.
    explicit PaintCounter(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *child : root->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    void clear()
    {
        paints.clear();
        regions.clear();
    }
    // Keyed by widget. Reading a widget that has not painted adds an entry of 0, so tests that
    // expect an empty map check that before they look up single widgets.
    std::map<QObject *, int> paints;
    std::map<QObject *, QRegion> regions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            // Adds up the areas of all paints since the last clear(), so several small ones count
            // together.
            regions[watched] += static_cast<QPaintEvent *>(event)->region();
        }
        // Lets the paint go ahead; counting must not stop the widget from drawing.
        return false;
    }
};

TEST_F(DeckTest, ARefreshPaintsOnlyWhatChanged)
{
    const auto liveKey = [](std::string id, const char *surface) {
        return ActionDefinition{.id = std::move(id),
                                .label = surface,
                                .kind = ActionKind::keyLogic,
                                .payload = {{"controlSurface", surface}}};
    };
    // One tile of several live kinds beside a plain hotkey, so a refresh that repainted any of
    // them without cause would show.
    open(deckProfile(
        "live",
        {key("save", "ctrl+s"), liveKey("dial", "wheel"), liveKey("stick", "stick3d"),
         ActionDefinition{.id = "tea", .label = "Tea", .kind = ActionKind::timer, .payload = {{"duration", 60}}},
         ActionDefinition{.id = "pasta", .label = "Pasta", .kind = ActionKind::timer, .payload = {{"duration", 90}}},
         ActionDefinition{.id = "price", .label = "Price", .kind = ActionKind::scraping}}));
    runTask(host->executeActionById("tea", std::string("live")));
    // Takes the deck past the start of the timer, whose first frames would otherwise be counted.
    timers.advance(2s);
    settleEvents();

    PaintCounter counter(deck());
    // Two refreshes in a row with nothing changed between them. The deck has to compare with what
    // it already shows, because repainting on each refresh would redraw all tiles for nothing.
    deck()->refresh();
    deck()->refresh();
    settleEvents();
    EXPECT_TRUE(counter.paints.empty()) << counter.paints.size()
                                        << " widgets painted after refreshes that changed nothing";

    // A second of the running timer: its ring and number change, no other tile does.
    timers.advance(1s);
    settleEvents();
    EXPECT_GT(counter.paints[liveContentOf(tile("tea"))], 0);
    for (const char *still : {"save", "dial", "stick", "pasta", "price"}) {
        EXPECT_EQ(counter.paints[tile(still)], 0) << still;
        // The hotkey tile has no live content, so for it the tile itself is all there is to check.
        if (QWidget *content = liveContentOf(tile(still))) {
            EXPECT_EQ(counter.paints[content], 0) << still;
        }
    }
}

TEST_F(DeckTest, ARunningTimerRepaintsOnlyItsRingOnceASecond)
{
    open(deckProfile(
        "tea", {ActionDefinition{.id = "tea", .label = "Tea", .kind = ActionKind::timer, .payload = {{"duration", 60}}},
                key("save", "ctrl+s")}));
    runTask(host->executeActionById("tea", std::string("tea")));
    // The start's easing and the window's first frames are over; the next second is 1 s away.
    for (int second = 0; second < 3; ++second) {
        // Three seconds pass before anything is counted, which leaves 57 of the 60.
        timers.advance(1s);
        settleEvents();
    }
    auto *ring = qobject_cast<TimerTile *>(liveContentOf(tile("tea")));
    ASSERT_TRUE(ring);
    int refreshes = 0;
    // The ring is the context object, so the connection ends with it and the lambda is not called
    // afterwards.
    QObject::connect(&scope, &AppStateScope::refresh, ring, [&] { ++refreshes; });

    PaintCounter counter(deck());
    for (int second = 0; second < 3; ++second) {
        // Each second is judged by itself; without clearing, the count of 1 below would hold for
        // the first round only.
        counter.clear();
        timers.advance(500ms); // the tick comes at the second, so here nothing moves
        settleEvents();
        EXPECT_TRUE(counter.paints.empty()) << counter.paints.size() << " widgets painted between two seconds";
        timers.advance(500ms);
        settleEvents();
        // Exactly one: zero would mean a stalled display, more would mean an animation running
        // between the ticks.
        EXPECT_EQ(counter.paints[ring], 1) << "one frame a second";
        EXPECT_TRUE(
            QRegion(TimerTileParts::ringRect(*ring).toAlignedRect()).contains(counter.regions[ring].boundingRect()))
            << "only the ring and the time left";
        EXPECT_EQ(counter.paints[tile("save")], 0);
    }
    // The tile follows its timer directly. Going through the shared refresh would make the whole
    // screen rebuild once a second.
    EXPECT_EQ(refreshes, 0) << "a count that moved refreshes no screen";
    // 60 less three seconds before the count and three during it.
    EXPECT_EQ(TimerTileParts::view(*ring).remainingSeconds, 54);
}

TEST_F(DeckTest, AHiddenDeckRunsNoTileTimers)
{
    LocalHttpServer server;
    // Two cards, so there is something to rotate between; the rotation timer checked below depends
    // on it.
    server.route("/cards", {.body = "<html><body><section><div class='tile'><img src='/a.png' alt='A'></div>"
                                    "<div class='tile'><img src='/b.png' alt='B'></div></section></body></html>"});
    const auto payload = [&](int refresh) {
        return Json{{"url", server.url(QStringLiteral("/cards")).toStdString()},
                    {"selector", "section"},
                    {"itemSelector", ".tile"},
                    {"displayMode", "cards"},
                    {"refreshSeconds", refresh}};
    };
    open(deckProfile(
        "live",
        {ActionDefinition{
             .id = "lcd", .label = "News", .kind = ActionKind::lcdTicker, .payload = {{"text", "Hello there"}}},
         ActionDefinition{.id = "cards", .label = "Cards", .kind = ActionKind::scraping, .payload = payload(30)}}));
    // Counts requests for the page and leaves out those for the card pictures, whose paths differ.
    const auto pageFetches = [&] {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [](const QByteArray &request) { return request.contains("/cards"); });
    };
    ASSERT_TRUE(waitUntil([&] { return pageFetches() == 1; }));
    // A request at the server does not yet mean a finished fetch. Minimising earlier would mix the
    // end of the first fetch with the behaviour under test.
    ASSERT_TRUE(waitUntil([&] {
        auto *shown = qobject_cast<ScrapingTile *>(liveContentOf(tile("cards")));
        return shown && !ScrapingTileParts::isFetching(*shown);
    }));
    settleEvents();
    auto *ticker = qobject_cast<TickerTile *>(liveContentOf(tile("lcd")));
    auto *cards = qobject_cast<ScrapingTile *>(liveContentOf(tile("cards")));
    ASSERT_TRUE(ticker && cards);
    EXPECT_TRUE(TickerTileParts::isScrolling(*ticker));
    // Both timers have to run while the deck is visible, otherwise their absence after minimising
    // would say nothing.
    EXPECT_TRUE(ScrapingTileParts::hasRefreshTimer(*cards) && ScrapingTileParts::hasRotationTimer(*cards));

    window->showMinimized();
    EXPECT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    settleEvents();
    EXPECT_FALSE(TickerTileParts::isScrolling(*ticker)) << "nothing moves while the deck cannot be seen";
    EXPECT_FALSE(ScrapingTileParts::hasRefreshTimer(*cards) || ScrapingTileParts::hasRotationTimer(*cards));
    // Twice the refresh interval of 30 seconds, so a refresh that still ran while minimised would
    // have fetched again.
    timers.advance(60s);
    settleEvents();
    ASSERT_TRUE(waitUntil([&] { return !ScrapingTileParts::isFetching(*cards); }))
        << "a fetch that started has reached the server";
    EXPECT_EQ(pageFetches(), 1) << "no fetch while minimised";

    // Shown again: the refresh that fell due meanwhile comes at once.
    window->showNormal();
    // Two intervals went by unseen, and the refresh is caught up as soon as the window is back,
    // without advancing the clock any further.
    ASSERT_TRUE(waitUntil([&] { return pageFetches() == 2; }));
    EXPECT_TRUE(TickerTileParts::isScrolling(*ticker));
    // The regular timer is running again as well, so refreshing continues after the one that was
    // caught up.
    EXPECT_TRUE(ScrapingTileParts::hasRefreshTimer(*cards));
}

} // namespace
} // namespace bruneld::test
