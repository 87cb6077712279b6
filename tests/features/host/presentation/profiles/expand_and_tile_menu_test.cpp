/*
 * Drives the profiles tab with clicks and menu entries, then checks the stored profile, the
 * selection, the page shown or the menu texts. Each test sets its own profiles before openTab(),
 * so the tab opens on known cells. Slots are numbered through the whole profile and not per page:
 * with 3 rows of 5 columns, slot 15 is the first cell of page 2.
 */
#include "features/host/presentation/profiles/expand_controls.h"
#include "features/host/presentation/profiles/grid_page_bar.h"

#include "features/host/presentation/profiles/profiles_fixture.h"
#include "features/host/presentation/profiles/top_bar_parts.h"

#include <QPushButton>
#include <QToolButton>

namespace bruneld::test {
namespace {

class ExpandAndMenuTest : public ProfilesTabTest
{
protected:
    // Selects without running: Tap Preview off.
    void select(int slot)
    {
        // The toggle flips the state, so it is clicked only while Tap Preview is on; an
        // unconditional click would turn it back on at the second call.
        if (grid().tapPreview())
            click(grid().tapPreviewToggle());
        click(tile(slot));
        ASSERT_EQ(selectedSlot(), slot);
    }
};

TEST_F(ExpandAndMenuTest, ExpandControlsShowOnlyOverASelectedTile)
{
    // Slot 4 is the last cell of the first row of five, so the tile can grow down but not right,
    // and at one cell it can shrink in neither direction.
    useProfiles({profile("p1", 3, 5, {{4, action("a", "A")}})});
    openTab();
    click(grid().expandToggle());
    const GridOnScreen controls = grid();
    select(3);
    EXPECT_FALSE(controls.expandButton("expandRight")->isVisible()) << "an empty cell gets no controls";
    select(4);
    ASSERT_TRUE(controls.expandButton("expandRight")->isVisible());
    EXPECT_FALSE(controls.expandButton("expandRight")->isEnabled()) << "last column";
    EXPECT_FALSE(controls.expandButton("shrinkWidth")->isEnabled());
    EXPECT_FALSE(controls.expandButton("shrinkHeight")->isEnabled());
    EXPECT_TRUE(controls.expandButton("expandDown")->isEnabled());
    EXPECT_EQ(controls.expandButton("expandDown")->toolTip(), QStringLiteral("Expand downward"));
    EXPECT_EQ(controls.expandButton("expandDown")->size(), QSize(38, 38));

    click(controls.expandButton("expandDown"));
    EXPECT_EQ(stored("p1").actions[4].rowSpan(), 2);
    EXPECT_EQ(selectedSlot(), 4) << "the same slot stays selected";
    EXPECT_TRUE(controls.expandButton("shrinkHeight")->isEnabled());
    // Two rows tall: from the top of row 1 to the gap over row 3.
    EXPECT_EQ(tile(4)->y(), tile(3)->y());
    // Slot 14 is the same column in row 3; its top minus the 12 pixel gap is the bottom edge of a
    // tile that covers rows 1 and 2.
    EXPECT_EQ(tile(4)->height(), tile(14)->y() - tile(4)->y() - 12);

    click(grid().expandToggle());
    EXPECT_FALSE(controls.expandButton("expandDown")->isVisible());
}

TEST_F(ExpandAndMenuTest, ShrinkingA2x2TileOnPage2NumbersTheFreedCellsInTheWholeList)
{
    // Fifteen cells make a page, so the tile at 15 covers 15, 16, 20 and 21. Losing its right
    // column keeps 15 and 20 and frees 16 and 21, whose ids carry the whole-profile number rather
    // than 1 and 6.
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}, {15, spanned(action("big", "Big"), 2, 2)}}, 30)});
    openTab();
    click(grid().pageBar().chip(1));
    click(grid().expandToggle());
    select(15);
    click(grid().expandButton("shrinkWidth"));
    const Profile saved = stored("p1");
    EXPECT_EQ(saved.actions[15].columnSpan(), 1);
    EXPECT_EQ(saved.actions[15].rowSpan(), 2);
    EXPECT_EQ(saved.actions[16].id, "empty-slot-16");
    EXPECT_EQ(saved.actions[21].id, "empty-slot-21");
    EXPECT_EQ(saved.actions[0].id, "a");
    ASSERT_NE(tile(16), nullptr);
    EXPECT_TRUE(tile(16)->inputs().isEmpty);
    EXPECT_EQ(pageIndex(), 1);
}

TEST_F(ExpandAndMenuTest, TheMenuListsMoveToPageOnlyWithOtherPages)
{
    // Slot 16 lies on the second of three pages (45 / 15), so its menu offers pages 1 and 3 and
    // leaves out its own.
    useProfiles({profile("one", 3, 5, {{0, spanned(action("a", "A"), 2, 2)}}),
                 profile("three", 3, 5, {{16, spanned(action("b", "B"), 2, 2)}}, 45)});
    openTab();
    GridTile *single = tile(0);
    ASSERT_TRUE(menuButtonOf(single)->isVisible());
    click(menuButtonOf(single));
    ASSERT_NE(grid().openMenu(), nullptr);
    EXPECT_EQ(menuTexts(grid().openMenu()), (QStringList{QStringLiteral("Edit"), QStringLiteral("Clear Slot")}));
    grid().openMenu()->close();

    menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck three"))->trigger();
    click(grid().pageBar().chip(1));
    click(tile(16), Qt::RightButton);
    ASSERT_NE(grid().openMenu(), nullptr);
    EXPECT_EQ(menuTexts(grid().openMenu()),
              (QStringList{QStringLiteral("Edit"), QStringLiteral("Clear Slot"), QStringLiteral("---"),
                           QStringLiteral("Move to Page 1"), QStringLiteral("Move to Page 3")}));
    grid().openMenu()->close();

    settings.setLanguage(AppLanguage::japanese);
    settleEvents();
    click(tile(16), Qt::RightButton);
    EXPECT_EQ(menuTexts(grid().openMenu()),
              (QStringList{QStringLiteral("編集"), QStringLiteral("スロットをクリア"), QStringLiteral("---"),
                           QStringLiteral("ページ1へ移動"), QStringLiteral("ページ3へ移動")}));
}

TEST_F(ExpandAndMenuTest, MoveToPageWithA2x2TileLandsWhereItFitsAndShowsTheTargetPage)
{
    // Two rows by three columns; page 2 has only its last column free.
    useProfiles(
        {profile("p1", 2, 3, {{0, spanned(action("big", "Big"), 2, 2)}, {6, spanned(action("c", "C"), 2, 2)}}, 18)});
    openTab();
    click(tile(0), Qt::RightButton);
    QAction *move = menuEntry(grid().openMenu(), QStringLiteral("Move to Page 2"));
    ASSERT_NE(move, nullptr);
    move->trigger();
    // A page has six cells. The tile c covers 6, 7, 9 and 10 and leaves 8 and 11, one column wide,
    // so the 2x2 tile goes to 12, the start of page 3, while the page shown is the one picked in
    // the menu.
    const Profile saved = stored("p1");
    EXPECT_TRUE(isEmptyActionSlot(saved.actions[0]));
    EXPECT_EQ(saved.actions[6].id, "c");
    EXPECT_EQ(saved.actions[12].id, "big") << "too large for the free column: the next place it fits";
    EXPECT_EQ(pageIndex(), 1) << "the target page is shown";
    EXPECT_EQ(selectedSlot(), 12);
}

TEST_F(ExpandAndMenuTest, ClearSlotEmptiesEveryCellOfA2x2TileAndEditSelects)
{
    useProfiles({profile("p1", 3, 5, {{0, spanned(action("big", "Big"), 2, 2)}, {3, action("x", "X")}}, 15)});
    openTab();
    click(tile(3), Qt::RightButton);
    menuEntry(grid().openMenu(), QStringLiteral("Edit"))->trigger();
    EXPECT_EQ(selectedSlot(), 3);
    EXPECT_EQ(paneKey(), QStringLiteral("settings"));

    click(menuButtonOf(tile(0)));
    menuEntry(grid().openMenu(), QStringLiteral("Clear Slot"))->trigger();
    const Profile saved = stored("p1");
    // A 2x2 tile at 0 in a five-column grid covers 0 and 1 and, one row down, 5 and 6; each must
    // come back as an empty slot of its own.
    for (int slot : {0, 1, 5, 6}) {
        EXPECT_EQ(saved.actions[std::size_t(slot)].id, "empty-slot-" + std::to_string(slot));
        ASSERT_NE(tile(slot), nullptr) << slot;
        EXPECT_TRUE(tile(slot)->inputs().isEmpty);
    }
    EXPECT_EQ(selectedSlot(), std::nullopt);
}

} // namespace
} // namespace bruneld::test
