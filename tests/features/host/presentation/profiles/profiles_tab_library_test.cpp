// The action library as the Profiles tab hosts it: a double-click and a card dragged onto the
// grid both place the card's selected variant, as a fresh copy.

#include "app/app_fonts.h"
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/action_editor/inspector/library_on_screen.h"
#include "features/host/presentation/action_editor/library/action_library.h"
#include "features/host/presentation/action_editor/library/action_library_card.h"
#include "features/host/presentation/action_editor/library/action_variant_chip.h"
#include "test_paths.h"

#include "features/host/presentation/profiles/profiles_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// The helpers look the library up again on each call, so a card pointer is only as fresh as its
// last lookup. Time moves by the fixture's clock: after a click that can switch panes a test
// advances it past the fade, then settles events, and only then reads the pane.
class ProfilesTabLibraryTest : public ProfilesTabTest
{
protected:
    // The undo bar's screenshots show the window in its own fonts and icons, as the program does.
    static void SetUpTestSuite() { loadAppFonts(); }
    LibraryOnScreen library() const { return LibraryOnScreen(inspectPane()); }
    // Matches the whole accessible name and returns the first card that has it, or null when none
    // does. Callers assert on the result before they use it.
    ActionLibraryCard *card(const QString &title) const
    {
        for (ActionLibraryCard *each : library().cards())
            if (each->accessibleName() == title)
                return each;
        return nullptr;
    }
    // Filters the library as a user would, by typing, and settles so that the filter has run
    // before a card is looked up.
    void showOnly(const QString &query)
    {
        // Typing adds to what the field already holds. Without the clear, a second call in one
        // test would search for "hotkeyhotkey" and find nothing.
        library().searchField()->clear();
        QTest::keyClicks(library().searchField(), query);
        settleEvents();
    }
};

TEST_F(ProfilesTabLibraryTest, ADoubleClickAndADraggedCardPlaceTheSelectedVariant)
{
    // A single page of fifteen slots with only slot 0 filled, so slots 4 and 7 are both empty
    // targets.
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 15)});
    openTab();
    // The double-click below names no slot. It fills the selected one, so an empty slot has to be
    // selected first.
    click(tile(4));
    timers.advance(300ms);
    settleEvents();
    ASSERT_EQ(paneKey(), QStringLiteral("inspect"));
    showOnly(QStringLiteral("hotkey"));
    ActionLibraryCard *hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    // The expected action comes from the catalogue at the index the card has selected. It is read
    // once, before anything is placed, and serves as the reference for both placements.
    const ActionDefinition chosen = LibraryOnScreen::catalogueTemplate("Hotkeys", hotkeys->selectedIndex());

    QTest::mouseDClick(hotkeys, Qt::LeftButton, {}, QPoint(20, 20));
    settleEvents();
    const ActionDefinition placed = stored("p1").actions[4];
    // With a start position of 0, rfind can match only at the front, so a result of 0 means the id
    // starts with "action-". The placed copy has an id of its own and does not carry over the
    // template's.
    EXPECT_EQ(placed.id.rfind("action-", 0), 0u) << placed.id;
    EXPECT_EQ(placed.label, chosen.label);
    EXPECT_EQ(placed.kind, chosen.kind);
    EXPECT_EQ(placed.payload, chosen.payload);
    EXPECT_EQ(selectedSlot(), 4);

    // Back to the library with an empty slot selected, then a card dragged onto slot 7.
    timers.advance(300ms);
    // Placing the action filled slot 4, whose selection shows the settings pane. Selecting an
    // empty slot brings the library back.
    click(tile(7));
    timers.advance(300ms);
    settleEvents();
    ASSERT_EQ(paneKey(), QStringLiteral("inspect"));
    timers.advance(300ms);
    settleEvents();
    showOnly(QStringLiteral("hotkey"));
    // The profile has changed and the pane has been away since the first lookup, so the earlier
    // pointer is not relied on.
    hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    const QPoint grab(30, 30);
    // A drag starts only once the pointer has gone beyond the platform's drag distance. With a
    // distance of 10, the move goes from x 30 to x 46. The later move and the release are sent to
    // the target tile, so the drag has to follow the pointer from one widget to another.
    QTest::mousePress(hotkeys, Qt::LeftButton, {}, grab);
    QTest::mouseMove(hotkeys, grab + QPoint(QApplication::startDragDistance() + 6, 0));
    GridTile *target = tile(7);
    QTest::mouseMove(target, target->rect().center());
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
    settleEvents();
    const ActionDefinition dropped = stored("p1").actions[7];
    EXPECT_EQ(dropped.id.rfind("action-", 0), 0u) << dropped.id;
    EXPECT_EQ(dropped.label, chosen.label);
    EXPECT_EQ(dropped.payload, chosen.payload);
    // Two placements of one template must not share an id, or a lookup by id could not tell them
    // apart.
    EXPECT_NE(dropped.id, placed.id);
}

TEST_F(ProfilesTabLibraryTest, AChipDraggedOntoASlotPlacesItsVariantAndTheCardKeepsItsOwn)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 15)});
    openTab();
    showOnly(QStringLiteral("hotkey"));
    ActionLibraryCard *hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    ASSERT_GE(LibraryOnScreen::variantChipsOf(hotkeys).size(), 2u);
    // The drop changes the profile, and the chip may be destroyed when the library catches up.
    // QPointer turns null in that case, which makes the check at the end of the test possible.
    QPointer<ActionVariantChip> second = LibraryOnScreen::variantChipsOf(hotkeys)[1];
    // Copied before the drag, because the chip may be gone by the time the label is compared.
    const QString variant = second->label();
    const QPoint grab = second->rect().center();
    QTest::mousePress(second, Qt::LeftButton, {}, grab);
    QTest::mouseMove(second, grab + QPoint(QApplication::startDragDistance() + 6, 0));
    ASSERT_TRUE(TileDragController::of(tab).isDragging());
    EXPECT_NE(second->graphicsEffect(), nullptr) << "faded while dragged";
    // Pressing a chip in order to drag it must not select it: the card stays on its first variant
    // while the second one is carried.
    EXPECT_EQ(hotkeys->selectedIndex(), 0);
    GridTile *target = tile(6);
    QTest::mouseMove(target, target->rect().center());
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
    timers.advance(1s);
    settleEvents();
    const ActionDefinition dropped = stored("p1").actions[6];
    EXPECT_EQ(dropped.id.rfind("action-", 0), 0u) << dropped.id;
    EXPECT_EQ(QString::fromStdString(dropped.label), variant);
    // Nothing was selected before the drop, so the drop itself selected slot 6.
    EXPECT_EQ(selectedSlot(), 6);
    if (second) {
        EXPECT_EQ(second->graphicsEffect(), nullptr) << "no longer faded";
    }
}

TEST_F(ProfilesTabLibraryTest, ACardDroppedOnAnOccupiedTileReplacesItAndOffersUndo)
{
    const ActionDefinition original = action("a", "Copy");
    useProfiles({profile("p1", 3, 5, {{0, original}, {1, action("b", "Paste")}}, 15)});
    openTab();
    // Each call starts from slot 4, which no drop in this test fills, so clicking it shows the
    // library again. A failed ASSERT in here leaves only the lambda, and the test goes on after
    // the call.
    const auto dropHotkeysOn = [&](int slot) {
        click(tile(4)); // an empty slot: the library shows
        timers.advance(300ms);
        settleEvents();
        ASSERT_EQ(paneKey(), QStringLiteral("inspect"));
        // Takes the first visible card, whatever its title, so that the same steps work after the
        // switch to Japanese.
        ActionLibraryCard *hotkeys = nullptr;
        for (ActionLibraryCard *each : library().cards())
            if (!hotkeys && each->isVisible())
                hotkeys = each;
        ASSERT_NE(hotkeys, nullptr);
        const QPoint grab(30, 30);
        QTest::mousePress(hotkeys, Qt::LeftButton, {}, grab);
        QTest::mouseMove(hotkeys, grab + QPoint(QApplication::startDragDistance() + 6, 0));
        GridTile *target = tile(slot);
        QTest::mouseMove(target, target->rect().center());
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
        settleEvents();
    };
    dropHotkeysOn(0);
    EXPECT_NE(stored("p1").actions[0].id, "a") << "the drop still replaces";
    MessageBar *bar = MessageBar::current(tab);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Replaced \"Copy\"."));
    ASSERT_NE(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction")), nullptr);
    EXPECT_EQ(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction"))->text(), QStringLiteral("Undo"));
    EXPECT_TRUE(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction"))->isVisible());
    EXPECT_LE(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction"))->geometry().right(), bar->width())
        << "inside the bar";
    // QImage::save does not create folders, so the directory has to exist first. mkpath also
    // succeeds when it is already there.
    QDir().mkpath(QStringLiteral(BRUNELD_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(
        window->grab().toImage().save(QStringLiteral(BRUNELD_BINARY_DIR "/screenshots/replace-undo-bar-en.png")));
    // The comparison after this click covers the whole action, its id included: Undo restores the
    // original itself, not a fresh copy of it.
    click(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction")));
    settleEvents();
    EXPECT_EQ(stored("p1").actions[0], original) << "Undo puts the replaced action back";
    EXPECT_EQ(MessageBar::current(tab), nullptr);

    // No bar for a drop on an empty tile; Undo after a later edit of the slot does nothing.
    dropHotkeysOn(7);
    EXPECT_EQ(MessageBar::current(tab), nullptr);
    settings.setLanguage(AppLanguage::japanese);
    settleEvents();
    // Slot 1 still holds "Paste", so this drop replaces something and brings up a new bar, worded
    // in the language now set.
    dropHotkeysOn(1);
    bar = MessageBar::current(tab);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("「Paste」を置き換えました。"));
    EXPECT_EQ(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction"))->text(), QStringLiteral("元に戻す"));
    EXPECT_TRUE(
        window->grab().toImage().save(QStringLiteral(BRUNELD_BINARY_DIR "/screenshots/replace-undo-bar-ja.png")));
    // The slot gets a newer action while the bar is still up. The Undo belongs to the drop before
    // that edit, so it must not overwrite "c" with the old "Paste".
    Profile edited = stored("p1");
    edited.actions[1] = action("c", "Later");
    runTask(host->updateProfile(edited));
    settleEvents();
    click(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction")));
    settleEvents();
    EXPECT_EQ(stored("p1").actions[1].id, "c");
}

TEST_F(ProfilesTabLibraryTest, RefreshesKeepTheCardsAndALanguageChangeRetitlesThem)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 15)});
    openTab();
    ASSERT_EQ(paneKey(), QStringLiteral("inspect"));
    ActionLibraryCard *hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    // Hands the tab a snapshot of the same state directly. Comparing pointers shows that the card
    // was kept, not replaced by an equal one.
    tab->showSnapshot(host->toSnapshot());
    EXPECT_EQ(card(QStringLiteral("Hotkeys")), hotkeys) << "a refresh that changed nothing keeps the card";

    settings.setLanguage(AppLanguage::japanese);
    settleEvents();
    EXPECT_EQ(library().searchField()->placeholderText(), QStringLiteral("アクションを検索"));
    // The lookup goes by the accessible name "Hotkeys", so this line also needs that name to be
    // the same in Japanese.
    EXPECT_EQ(card(QStringLiteral("Hotkeys")), hotkeys) << "the same profiles keep the cards in either language";
}

} // namespace
} // namespace bruneld::test
