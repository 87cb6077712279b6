/*
 * Works the profiles tab through mouse events and a clock moved by hand, and checks the tiles, the
 * selection and the stored profile. A test sets its profiles before it opens the tab. Advancing
 * the clock stands for the time a press is held or a swipe takes, and settleEvents lets queued
 * refreshes run before the tiles are looked at again. Slots count through all pages and cells
 * within the shown one: on a 3 x 5 page, slot 15 is cell 0 of the second page.
 */
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/profiles/grid_page_bar.h"
#include "features/host/presentation/profiles/grid_stepper.h"
#include "features/host/presentation/profiles/grid_tile_parts.h"

#include "features/host/presentation/profiles/profiles_fixture.h"
#include "features/host/presentation/profiles/tile_drag_controller_parts.h"
#include "features/host/presentation/profiles/top_bar_parts.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace bruneld::test {
namespace {

TEST_F(ProfilesTabTest, SteppersStopAt1And128AndResizeKeepsTheSelectedTile)
{
    // A grid size and the four stepper buttons expected to be enabled at it.
    struct Row
    {
        const char *name;
        int rows, columns;
        bool rowsMinus, rowsPlus, columnsMinus, columnsPlus;
    };
    // Each size sits on a limit, and a button goes dead only at its own end: 128 rows stop the
    // plus of the rows, while 1 column stops the minus of the columns.
    const std::vector<Row> rows{{"1 row", 1, 5, false, true, true, true},
                                {"128 columns", 3, 128, true, true, true, false},
                                {"128 rows, 1 column", 128, 1, true, false, false, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each size gets a screen of its own, so no row sees the profile or selection of another.
        FreshHostScreen fresh;
        fresh.useProfiles({profile("p1", row.rows, row.columns, {{0, action("a", "A")}})});
        fresh.openTab({900, 700});
        EXPECT_EQ(fresh.grid().rowsStepper().minusButton()->isEnabled(), row.rowsMinus);
        EXPECT_EQ(fresh.grid().rowsStepper().plusButton()->isEnabled(), row.rowsPlus);
        EXPECT_EQ(fresh.grid().columnsStepper().minusButton()->isEnabled(), row.columnsMinus);
        EXPECT_EQ(fresh.grid().columnsStepper().plusButton()->isEnabled(), row.columnsPlus);
    }

    // Slot 4 is the last column of the first row, the place that is lost when the fifth column
    // goes.
    useProfiles({profile("p1", 3, 5, {{4, action("a", "A")}})});
    openTab();
    EXPECT_EQ(grid().rowsStepper().text(), QStringLiteral("Rows 3"));
    // Tap preview is toggled first so that the click on the tile selects it, which the assertion
    // makes sure of.
    click(grid().tapPreviewToggle());
    click(tile(4));
    ASSERT_EQ(selectedSlot(), 4);
    // From five columns to four, the tile in slot 4 has no column left and moves to slot 3, the
    // new end of its row.
    click(grid().columnsStepper().minusButton());
    const Profile saved = stored("p1");
    EXPECT_EQ(saved.gridColumns, 4);
    EXPECT_EQ(saved.actions[3].id, "a") << "pulled in from the right edge";
    EXPECT_EQ(selectedSlot(), 3) << "the selection follows the tile";
    EXPECT_EQ(grid().columnsStepper().text(), QStringLiteral("Columns 4"));
}

TEST_F(ProfilesTabTest, PageSwipesNeedMoreThan280PxPerSecond)
{
    // 45 slots at 15 a page make three pages; the second profile has just one.
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 45), profile("single", 3, 5, {})});
    openTab();
    QWidget *area = grid().pageArea();
    // Drags over dx in 100 ms of the clock moved by hand, so the speed is ten times dx: -29 gives
    // -290 px/s and turns the page forward, while -28 stays on the limit and does nothing. Returns
    // the page shown afterwards.
    const auto swipe = [&](int dx) {
        const QPoint start(area->width() / 2, area->height() / 2);
        QTest::mousePress(area, Qt::LeftButton, {}, start);
        timers.advance(100ms);
        QTest::mouseMove(area, start + QPoint(dx, 0));
        QTest::mouseRelease(area, Qt::LeftButton, {}, start + QPoint(dx, 0));
        settleEvents();
        return grid().shownPage();
    };
    EXPECT_EQ(swipe(-28), 0) << "exactly -280 px/s";
    EXPECT_EQ(swipe(-29), 1);
    EXPECT_EQ(swipe(-60), 2);
    EXPECT_EQ(swipe(-60), 2) << "nothing after the last page";
    EXPECT_FALSE(grid().pageBar().nextButton()->isEnabled());
    EXPECT_EQ(swipe(28), 2) << "exactly 280 px/s";
    EXPECT_EQ(swipe(29), 1);
    // The tab's own page index has to agree with the page that the grid shows.
    EXPECT_EQ(pageIndex(), 1);

    menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck single"))->trigger();
    EXPECT_EQ(grid().pageBar().chipCount(), 1);
    EXPECT_EQ(swipe(-200), 0) << "one page: a fast swipe does nothing";
    EXPECT_EQ(swipe(200), 0);
}

TEST_F(ProfilesTabTest, TilesFollowTheCellGeometryAndANarrowViewScrolls)
{
    useProfiles({profile("p1", 3, 5, {{0, spanned(action("a", "Big", ActionKind::keystroke), 2, 2)}})});
    openTab({1500, 960});
    // The 2 x 2 tile at slot 0 covers the cells 0, 1, 5 and 6. That makes slot 2 its neighbour on
    // the right and slot 10 the first one below it.
    GridTile *big = tile(0);
    GridTile *single = tile(2);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(single, nullptr);
    // A large card's cells grow past the old 132 px.
    const int cell = single->width();
    EXPECT_GT(cell, 132);
    EXPECT_LE(cell, 220);
    // Places and sizes are rounded each on their own: a gap next to the tile of two cells is exact.
    EXPECT_EQ(single->x() - big->x() - big->width(), 12) << "the gap";
    EXPECT_EQ(tile(10)->y() - big->y() - big->height(), 12);
    // Two cells and the gap between them, give or take a pixel of rounding. Cells of 133.4 px, for
    // example, show as 133, but the double tile comes to 278.8 and shows as 279, one more than 2 x
    // 133 + 12.
    EXPECT_NEAR(big->width(), 2 * cell + 12, 1);
    EXPECT_NEAR(big->height(), 2 * single->height() + 12, 1);
    EXPECT_EQ(tile(1), nullptr) << "covered cells draw nothing";
    EXPECT_NEAR(single->pos().x() - big->pos().x(), 2 * (cell + 12), 1);

    window->resize(300, 700);
    // The window system may apply a resize later, so the test waits for the new size before it
    // looks at the layout.
    EXPECT_TRUE(waitUntil([&] { return window->size() == QSize(300, 700); }));
    settleEvents();
    EXPECT_EQ(grid().cellWidth(), 40) << "the narrowest cells before it scrolls";
    // Five cells of 40 with four gaps of 12 already need 248 px, and the page must keep that width
    // and scroll, not squeeze its cells further.
    EXPECT_GT(grid().pageArea()->width(), grid().pageScroll()->viewport()->width());
    EXPECT_GT(grid().pageScroll()->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
}

TEST_F(ProfilesTabTest, TileSizeClassesShowTheirParts)
{
    useProfiles(
        {profile("p1", 3, 5,
                 {{0, spanned(ActionDefinition{.id = "big", .label = "Big one", .subtitle = "with a subtitle"}, 2, 2)},
                  {2, action("small", "Small")}})});
    openTab();
    GridTile *big = tile(0);
    EXPECT_TRUE(menuButtonOf(big)->isVisible());
    EXPECT_EQ(GridTileParts::subtitleLines(*big), QStringList{QStringLiteral("with a subtitle")});
    EXPECT_EQ(menuButtonOf(big)->toolTip(), QStringLiteral("Button Menu"));

    // The tight 70 x 60 cell, drawn by the same widget.
    GridTile *small = tile(2);
    // The size is set on the tile itself, past the grid's layout, and its parts are read straight
    // afterwards.
    small->resize(70, 60);
    EXPECT_TRUE(GridTileParts::sizeClass(*small).tight);
    EXPECT_TRUE(GridTileParts::sizeClass(*small).compact);
    EXPECT_EQ(GridTileParts::sizeClass(*small).iconSize, 14);
    EXPECT_EQ(GridTileParts::sizeClass(*small).labelFontSize, 8);
    EXPECT_LE(GridTileParts::labelLines(*small).size(), 2);
    // isVisibleTo asks whether the button would show if the tile did, so the answer rests on the
    // button being hidden and not on the state of the window.
    EXPECT_FALSE(menuButtonOf(small)->isVisibleTo(small));
    EXPECT_LE(GridTileParts::contentScale(*small), 1.0);
}

TEST_F(ProfilesTabTest, TilesCarryTheirKeysNamesAndCursor)
{
    ActionDefinition disabled = action("off", "Off");
    disabled.isEnabled = false;
    useProfiles({profile("p1", 3, 5, {{0, action("a", "Copy")}, {1, disabled}})});
    openTab();
    // The name ends in the action's id and the slot. An empty slot's id already holds the slot
    // number, hence the doubled "2-2" further down. Object names count from 0, while the
    // accessible names count from 1.
    EXPECT_EQ(tile(0)->objectName(), QStringLiteral("grid-tile-a-0"));
    EXPECT_EQ(tile(0)->accessibleName(), QStringLiteral("Assigned button 1: Copy"));
    EXPECT_EQ(tile(2)->objectName(), QStringLiteral("grid-tile-empty-slot-2-2"));
    EXPECT_EQ(tile(2)->accessibleName(), QStringLiteral("Empty slot 3"));
    EXPECT_EQ(tile(0)->cursor().shape(), Qt::PointingHandCursor);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile(0));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);

    // A disabled action is an empty tile: no drag, no menu.
    GridTile *off = tile(1);
    EXPECT_TRUE(off->inputs().isEmpty);
    EXPECT_EQ(off->objectName(), QStringLiteral("grid-tile-empty-slot-1-1"));
    EXPECT_FALSE(menuButtonOf(off)->isVisibleTo(off));
    // A press held on a filled tile would start a drag; here neither the hold nor the right click
    // may do anything.
    QTest::mousePress(off, Qt::LeftButton, {}, off->rect().center());
    timers.advance(600ms);
    EXPECT_FALSE(TileDragController::of(off).isDragging());
    QTest::mouseRelease(off, Qt::LeftButton, {}, off->rect().center());
    click(off, Qt::RightButton);
    EXPECT_EQ(grid().openMenu(), nullptr);

    // An open tab has to rename its tiles on a switch of language. The action's label is the
    // user's own text and stays "Copy".
    settings.setLanguage(AppLanguage::japanese);
    settleEvents();
    EXPECT_EQ(tile(0)->accessibleName(), QStringLiteral("割り当て済みボタン 1: Copy"));
    EXPECT_EQ(tile(2)->accessibleName(), QStringLiteral("空きスロット 3"));
}

TEST_F(ProfilesTabTest, DraggingATileMovesItUnlessItIsItsOwnSlot)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}, {1, action("b", "B")}}, 15)});
    openTab();
    const Profile before = stored("p1");
    // Equal actions alone would not show a needless write, so the number of saves is compared as
    // well.
    const int saves = store.saveCalls;

    // Held for less than the long press: no drag.
    QTest::mousePress(tile(0), Qt::LeftButton, {}, tile(0)->rect().center());
    // One millisecond short of the long press; the drag further down waits the full delay and
    // starts.
    timers.advance(GridTile::longPressDelay - 1ms);
    EXPECT_FALSE(TileDragController::of(tile(0)).isDragging());
    QTest::mouseRelease(tile(0), Qt::LeftButton, {}, tile(0)->rect().center());
    settleEvents();

    dragTile(0, tile(0));
    EXPECT_EQ(stored("p1").actions, before.actions) << "its own slot refuses the drop";
    settleEvents();
    EXPECT_EQ(store.saveCalls, saves);

    // The pointer is kept to check later that a refresh leaves this very widget in place, as the
    // drag started from it.
    GridTile *source = tile(0);
    QTest::mousePress(source, Qt::LeftButton, {}, source->rect().center());
    timers.advance(GridTile::longPressDelay);
    ASSERT_TRUE(TileDragController::of(source).isDragging());
    EXPECT_EQ(selectedSlot(), 0) << "a drag selects its tile";
    EXPECT_TRUE(source->inputs().dragSource);
    ASSERT_NE(TileDragControllerParts::card(TileDragController::of(source)), nullptr);
    GridTile *target = tile(7);
    // Pictures of all tiles before the hover, so that the comparison finds any tile that changed,
    // not just the target.
    const std::map<int, QImage> unhovered = grid().tilePictures();
    QTest::mouseMove(target, target->rect().center());
    EXPECT_EQ(grid().slotsChangedSince(unhovered), std::vector<int>{7}) << "the drop frame on the hovered tile alone";
    // A refresh in mid-drag (a timer tick, a phone's edit) keeps the drag and its tiles.
    runTask(host->setActiveProfile("p1"));
    settleEvents();
    EXPECT_TRUE(TileDragController::of(source).isDragging());
    EXPECT_EQ(grid().dragSourceSlot(), 0);
    EXPECT_EQ(tile(0), source);
    // The release on the target is the drop: the action goes to slot 7, slot 0 becomes empty and
    // the selection moves along.
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
    settleEvents();
    EXPECT_EQ(stored("p1").actions[7].id, "a");
    EXPECT_TRUE(isEmptyActionSlot(stored("p1").actions[0]));
    EXPECT_EQ(selectedSlot(), 7);
    EXPECT_EQ(grid().dragSourceSlot(), std::nullopt);
    // The frame goes with the drop: the tile looks as it does once told the drag left it.
    const std::map<int, QImage> dropped = grid().tilePictures();
    // Tells the tile that no drag is over it. Had the drop left the frame on, this call would
    // remove it and the picture would change.
    tile(7)->tileDragHover(ActionDefinition{}, false);
    EXPECT_EQ(grid().slotsChangedSince(dropped), std::vector<int>{});
}

TEST_F(ProfilesTabTest, ATemplateOnAFilledTileReplacesItsAction)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 15)});
    openTab();
    const ActionDefinition templateAction{.id = "tmpl-paste", .label = "Paste", .payload = {{"value", "ctrl+v"}}};
    // The drag is started on the controller directly, with the inspect pane as its source, so no
    // press or long hold comes first.
    ASSERT_TRUE(TileDragController::of(tab).start(inspectPane(), templateAction, QPoint(0, 0), QPoint()));
    QTest::mouseMove(tile(0), tile(0)->rect().center());
    QTest::mouseRelease(tile(0), Qt::LeftButton, {}, tile(0)->rect().center());
    const ActionDefinition placed = stored("p1").actions[0];
    EXPECT_EQ(placed.label, "Paste");
    // A placed template must get an id of its own, or two drops of the same template would share
    // one. Its label and payload are taken over.
    EXPECT_NE(placed.id, "tmpl-paste");
    EXPECT_EQ(placed.payload.value("value", ""), "ctrl+v");
    EXPECT_EQ(selectedSlot(), 0);
}

TEST_F(ProfilesTabTest, AutoPackKeepsTheSelectedTileOrClearsAnEmptySelection)
{
    // 30 slots at 15 a page make two pages, with one action on each. Packing moves "b" from slot
    // 20 to slot 1, and the second page, now empty, is cut off.
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}, {20, action("b", "B")}}, 30)});
    openTab();
    click(grid().tapPreviewToggle());
    // Slot 20 lies on the second page, so that page has to be shown before its tile can be
    // clicked.
    click(grid().pageBar().chip(1));
    click(tile(20));
    ASSERT_EQ(selectedSlot(), 20);
    click(grid().autoPackButton());
    EXPECT_EQ(stored("p1").actions.size(), 15u);
    EXPECT_EQ(stored("p1").actions[1].id, "b");
    EXPECT_EQ(selectedSlot(), 1);
    EXPECT_EQ(grid().shownPage(), 0) << "page 2 is gone: the last page shows";

    // Slot 5 is empty, so packing has no action for the selection to follow and clears it.
    click(tile(5));
    ASSERT_EQ(selectedSlot(), 5);
    click(grid().autoPackButton());
    EXPECT_EQ(selectedSlot(), std::nullopt);
}

TEST_F(ProfilesTabTest, TilesAreReusedAcrossRefreshesAndPages)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}, {15, action("b", "B")}}, 30)});
    openTab();
    // Asked for by cell and not by slot, since the question is whether the same widget serves
    // another slot on the next page.
    GridTile *first = grid().tileAtCell(0);
    click(grid().pageBar().nextButton());
    EXPECT_EQ(grid().tileAtCell(0), first);
    EXPECT_EQ(first->inputs().action.id, "b");
    // Setting the same profile again forces a refresh, which must keep the widgets too.
    runTask(host->setActiveProfile("p1"));
    settleEvents();
    EXPECT_EQ(grid().tileAtCell(0), first);
}

TEST_F(ProfilesTabTest, ALargePageBuildsOnlyTheTilesInViewAndGivesThemBack)
{
    const int last = 128 * 128 - 1;
    useProfiles({profile("huge", 128, 128, {{0, action("first", "First")}, {last, action("last", "Last")}}),
                 profile("small", 3, 5, {{0, action("a", "A")}})});
    openTab({1200, 800});
    ASSERT_NE(tile(0), nullptr);
    EXPECT_EQ(tile(0)->inputs().action.id, "first");
    EXPECT_EQ(tile(last), nullptr) << "far out of view";
    // The number of tiles the first view needs is the measure for what scrolling may add.
    const std::size_t built = grid().cells().size();
    EXPECT_LT(built, 2000u) << "of 16384 cells";

    QScrollArea *scroll = grid().pageScroll();
    // Both bars go to their ends, because the last cell is in the bottom right corner.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settleEvents();
    ASSERT_NE(tile(last), nullptr) << "scrolled into view";
    EXPECT_EQ(tile(last)->inputs().action.id, "last");
    EXPECT_EQ(tile(0), nullptr);
    // Reaching the opposite corner may cost at most a quarter more tiles than the first view,
    // which rules out keeping the old ones and building a second set beside them.
    EXPECT_LE(grid().cells().size(), built + built / 4) << "the tiles that left the view serve the new cells";

    menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck small"))->trigger();
    settleEvents();
    EXPECT_EQ(grid().shownTiles().size(), 15u);
    // The small page shows 15 tiles, and up to 64 more may be held. The large page's tiles beyond
    // that have to be gone.
    EXPECT_LE(grid().cells().size(), 15u + 64u) << "what the large page built is given back";
}

TEST_F(ProfilesTabTest, ControlsRowTogglesAndTexts)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}})});
    openTab();
    EXPECT_EQ(grid().tapPreviewToggle()->text(), QStringLiteral("Tap Preview"));
    click(grid().tapPreviewToggle());
    // The text follows the state, so it has to change with each click on the toggle.
    EXPECT_EQ(grid().tapPreviewToggle()->text(), QStringLiteral("Tap Preview Off"));
    EXPECT_EQ(grid().expandToggle()->text(), QStringLiteral("Expand Mode"));
    click(grid().expandToggle());
    EXPECT_EQ(grid().expandToggle()->text(), QStringLiteral("Done Expanding"));

    EXPECT_EQ(grid().profileBarToggle()->toolTip(), QStringLiteral("Hide profile bar"));
    click(grid().profileBarToggle());
    EXPECT_FALSE(showsProfileBar());
    EXPECT_FALSE(topBar()->isVisible());
    // The tooltip names what the next click will do, so it flips once the bar is hidden.
    EXPECT_EQ(grid().profileBarToggle()->toolTip(), QStringLiteral("Show profile bar"));

    click(grid().fullscreenToggle());
    // The toggle has to reach the settings, not just change the look of the button.
    EXPECT_TRUE(settings.desktopFullscreen());
}

} // namespace
} // namespace bruneld::test
