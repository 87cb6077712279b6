/*
 * Drives the Profiles tab with clicks, keys, menus and drags, and checks what it shows against
 * what the host and the store hold. A typical test fills the host with useProfiles, builds the
 * view with openTab, makes a gesture and reads the result back with stored(), which sees the
 * host's memory and so can be ahead of the store. Fades and countdowns follow the fixture's clock,
 * which tests advance by hand; settleEvents delivers queued work, and waitUntil serves where the
 * number of turns is not known. Cases that would spoil each other's profiles each get a
 * FreshHostScreen. The last tests count repaints and kept pictures while the backdrop moves.
 */
#include "app/app_fonts.h"
#include "app/kept_picture_effect.h"
#include "app/kept_picture_effect_parts.h"
#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/action_editor/inspector/inspect_hint_chip.h"
#include "features/host/presentation/action_editor/inspector/library_on_screen.h"
#include "features/host/presentation/action_editor/library/action_library.h"
#include "features/host/presentation/action_editor/profile_editor_dialog.h"
#include "features/host/presentation/live_tiles/key_logic_tile.h"
#include "features/host/presentation/live_tiles/timer_tile.h"
#include "features/host/presentation/live_tiles/timer_tile_parts.h"
#include "features/host/presentation/profiles/grid_page_bar.h"
#include "features/host/presentation/window/modal_card.h"

#include "features/host/presentation/open_cards.h"
#include "features/host/presentation/profiles/profiles_fixture.h"
#include "features/host/presentation/profiles/top_bar_parts.h"
#include "support/backdrop_frames.h"
#include "support/home_tabs.h"
#include "support/kept_picture_difference.h"
#include "support/local_http_server.h"
#include "support/named_child.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace bruneld::test {
namespace {

// An empty slot's id has to carry the slot's own index. This catches placeholders that moved
// without being renumbered: one shifted from 31 to 16 that still says "empty-slot-31" fails.
// Filled slots are passed over, and a profile without actions passes.
bool allPlaceholdersNumbered(const Profile &profile)
{
    for (std::size_t i = 0; i < profile.actions.size(); ++i)
        if (isEmptyActionSlot(profile.actions[i]) && profile.actions[i].id != "empty-slot-" + std::to_string(i))
            return false;
    return true;
}

TEST_F(ProfilesTabTest, ClearingASlotBeyondTheListPadsToTheEndOfItsPage)
{
    // One page has 15 slots, so slot 20 lies on a second page that the list does not reach yet.
    // The list must grow to the end of that page, 30, and not stop at 21.
    useProfiles({profile("p1", 3, 5, {{0, action("a", "Copy")}}, 15)});
    openTab();
    // Calling an empty std::function throws, so the callback is checked before it is used.
    ASSERT_TRUE(inspector()->inputs().onClearSlot);
    inspector()->inputs().onClearSlot(20);
    // Read without settling first: the host's copy changes at once, while the store is looked at
    // only after the events have run.
    const Profile saved = stored("p1");
    ASSERT_EQ(saved.actions.size(), 30u);
    EXPECT_EQ(saved.actions[0].id, "a");
    EXPECT_TRUE(allPlaceholdersNumbered(saved));
    // The fixture's clock has not moved since the edit, so the times can be compared exactly.
    EXPECT_EQ(saved.updatedAt, timers.now());
    settleEvents();
    EXPECT_EQ(store.profiles["p1"].actions.size(), 30u) << "the save reached the store";
}

TEST_F(ProfilesTabTest, DeletingAShownPageMovesLaterTilesUpAndKeepsAPageInRange)
{
    // shownChip counts pages from 1, as on the chips, while pageAfter is an index from 0.
    struct Row
    {
        const char *name;
        int shownChip;
        std::string expectedAt16;
        int pageAfter;
    };
    // Pages of 15 put "b" at 16 on the second page and "c" at 31 on the third. Deleting the second
    // removes slots 15 to 29, so "c" moves from 31 to 16. Deleting the third leaves "b" at 16, but
    // the shown index 2 no longer exists and falls back to 1.
    const std::vector<Row> rows{{"the second of three", 2, "c", 1}, {"the third of three", 3, "b", 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row deletes a page, so each needs a host and a window of its own.
        FreshHostScreen fresh;
        fresh.useProfiles(
            {profile("p1", 3, 5, {{0, action("a", "A")}, {16, action("b", "B")}, {31, action("c", "C")}}, 45)});
        fresh.openTab();
        click(fresh.grid().pageBar().chip(row.shownChip - 1));
        ASSERT_EQ(fresh.grid().shownPage(), row.shownChip - 1);
        click(fresh.grid().pageBar().deleteButton());
        const Profile saved = fresh.stored("p1");
        ASSERT_EQ(saved.actions.size(), 30u);
        EXPECT_EQ(saved.actions[16].id, row.expectedAt16);
        EXPECT_TRUE(allPlaceholdersNumbered(saved));
        EXPECT_EQ(fresh.pageIndex(), row.pageAfter);
        EXPECT_EQ(fresh.grid().shownPage(), row.pageAfter);
        EXPECT_NE(fresh.tile(16), nullptr);
        // The stored profile alone would not show that the grid has followed, so the tile's own
        // inputs are checked too.
        EXPECT_EQ(fresh.tile(16)->inputs().action.id, row.expectedAt16);
    }
}

TEST_F(ProfilesTabTest, TheOnlyPageStaysAndAddingAPageShowsIt)
{
    // Without a slot count, "one" still makes a single page, while the action at slot 20 gives
    // "two" a second one.
    useProfiles({profile("one", 3, 5, {{0, action("a", "A")}}), profile("two", 3, 5, {{20, action("b", "B")}})});
    openTab();
    const PageBarOnScreen bar = grid().pageBar();
    EXPECT_FALSE(bar.deleteButton()->isEnabled());
    EXPECT_FALSE(bar.previousButton()->isEnabled());
    EXPECT_FALSE(bar.nextButton()->isEnabled());
    EXPECT_EQ(bar.chipCount(), 1);
    // The number of saves is noted so that the call with empty inputs can be shown to have caused
    // none.
    const int saves = store.saveCalls;
    grid().widget().setInputs({}); // a stray call without a profile does nothing either
    settleEvents();
    EXPECT_EQ(store.saveCalls, saves);

    QAction *second = menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck two"));
    ASSERT_NE(second, nullptr);
    second->trigger();
    ASSERT_EQ(grid().pageCount(), 2);
    // The page bar object was taken while "one" was shown and is used on for "two", so it has to
    // read the live widgets. Two pages of 15 become three, 45 slots in all, and the new page has
    // index 2.
    click(bar.addButton());
    EXPECT_EQ(grid().shownPage(), 2) << "the new page shows at once";
    EXPECT_EQ(bar.chipCount(), 3);
    EXPECT_EQ(stored("two").actions.size(), 45u);
    EXPECT_EQ(selectedSlot(), std::nullopt);
}

TEST_F(ProfilesTabTest, ADroppedTemplateSelectsItsSlotAndCrossFadesToTheInspector)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 15)});
    openTab();
    EXPECT_EQ(paneKey(), QStringLiteral("inspect"));
    const ActionDefinition templateAction{.id = "tmpl-copy", .label = "Copy", .payload = {{"value", "ctrl+c"}}};
    // The drag is started on the controller itself, so this test depends on no particular library
    // card, only on the drop and what follows from it.
    TileDragController &drags = TileDragController::of(tab);
    QWidget *library = inspectPane();
    ASSERT_TRUE(drags.start(library, templateAction, library->mapToGlobal(QPoint(10, 10)), QPoint(4, 4)));
    GridTile *target = tile(4);
    // Grabbed after the drag has started, so that the difference from the next picture comes from
    // the hover alone.
    const QImage unhovered = target->grab().toImage();
    QTest::mouseMove(target, target->rect().center());
    EXPECT_NE(target->grab().toImage(), unhovered) << "the drop frame";
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());

    const Profile saved = stored("p1");
    EXPECT_EQ(saved.actions[4].id.rfind("action-", 0), 0u) << saved.actions[4].id;
    EXPECT_EQ(saved.actions[4].label, "Copy");
    EXPECT_EQ(selectedSlot(), 4);
    EXPECT_EQ(paneKey(), QStringLiteral("settings"));
    EXPECT_EQ(inspector()->inputs().selectedSlotIndex, 4);
    // The clock has not moved since the drop, so the fade stands at its very start. The 110 ms
    // below are half of it, and the further 120 ms make 230 in all, which takes it past its end.
    EXPECT_DOUBLE_EQ(paneOpacity(inspector()), 0.0);
    timers.advance(110ms);
    EXPECT_GT(paneOpacity(inspector()), 0.5) << "ease-out: more than half way at half time";
    EXPECT_LT(paneOpacity(inspector()), 1.0);
    EXPECT_GT(paneOpacity(inspectPane()), 0.5) << "ease-in: the old pane still mostly there";
    timers.advance(120ms);
    EXPECT_DOUBLE_EQ(paneOpacity(inspector()), 1.0);
    // isVisibleTo asks whether the pane itself is hidden inside the side pane, whatever the state
    // of the window around it.
    EXPECT_FALSE(inspectPane()->isVisibleTo(sidePane()));

    // Another filled slot keeps the key: no fade.
    inspector()->inputs().onActionChanged(0, action("a", "A2"));
    EXPECT_FALSE(paneFading());

    // Slot 4 is the selected one. Clearing it leaves nothing to edit, so the selection goes and
    // the library returns.
    click(tile(4), Qt::RightButton);
    ASSERT_NE(menuEntry(grid().openMenu(), QStringLiteral("Clear Slot")), nullptr);
    menuEntry(grid().openMenu(), QStringLiteral("Clear Slot"))->trigger();
    EXPECT_EQ(selectedSlot(), std::nullopt);
    EXPECT_EQ(paneKey(), QStringLiteral("inspect"));
    EXPECT_TRUE(isEmptyActionSlot(stored("p1").actions[4]));
}

TEST_F(ProfilesTabTest, AClickSelectsAndOnlyASecondClickRunsTheTileAndSaysWhatRan)
{
    // A server inside the test gives the scraping action a real page to fetch. The heading's
    // uneven spaces are there on purpose: the result has to read "Build green", with the runs of
    // spaces collapsed and the ends trimmed.
    LocalHttpServer server;
    server.route("/page", {.body = "<html><body><h1>  Build   green </h1></body></html>"});
    // Makes the third tile's run fail, for the red bar further down.
    automation.failWith("launchApp", "no such program");
    useProfiles({profile("p1", 3, 5,
                         {{0, action("scrape", "Status", ActionKind::scraping,
                                     {{"url", server.url(QStringLiteral("/page")).toStdString()}, {"selector", "h1"}})},
                          {1, action("keys", "Copy")},
                          {2, action("open", "Open", ActionKind::appLaunch, {{"path", "/nowhere/app"}})}},
                         15)});
    openTab();
    ASSERT_TRUE(grid().tapPreview()) << "Tap Preview starts on";

    click(tile(1));
    settleEvents();
    EXPECT_EQ(selectedSlot(), 1);
    EXPECT_TRUE(automation.lines().empty()) << "the click that selects ran the tile";
    EXPECT_EQ(barText(), QString());
    click(tile(1));
    // The run ends in its own time, so the test waits for the bar's text instead of counting
    // turns.
    ASSERT_TRUE(waitUntil([&] { return !barText().isEmpty(); }));
    EXPECT_FALSE(automation.lines().empty());
    EXPECT_EQ(barText(), QStringLiteral("Ran \"Copy\": Executed: Copy"));
    EXPECT_EQ(barKind(), MessageBar::Kind::info);

    click(tile(0));
    settleEvents();
    // The bar still shows the previous run's text. Had the selecting click run the scraping tile,
    // it would have been replaced.
    EXPECT_EQ(barText(), QStringLiteral("Ran \"Copy\": Executed: Copy")) << "selecting ran the scraping tile";
    click(tile(0));
    // The bar already holds text, so waiting for any text would succeed at once. The wait is for a
    // word only the new result contains.
    ASSERT_TRUE(waitUntil([&] { return barText().contains(QStringLiteral("Scraped")); }));
    EXPECT_EQ(barText(), QStringLiteral("Ran \"Status\": Scraped: Build green")) << "the run's result text";

    // The first click selects the tile and the second runs it.
    click(tile(2));
    click(tile(2));
    ASSERT_TRUE(waitUntil([&] { return barText().startsWith(QStringLiteral("Could not run")); }));
    EXPECT_TRUE(barText().startsWith(QStringLiteral("Could not run \"Open\": "))) << barText().toStdString();
    EXPECT_EQ(barKind(), MessageBar::Kind::failure);

    // With Tap Preview off no click runs.
    click(grid().tapPreviewToggle());
    // The earlier runs left lines in the recorder, and the check below needs it to hold only what
    // these two clicks cause.
    automation.clear();
    click(tile(1));
    click(tile(1));
    settleEvents();
    EXPECT_TRUE(automation.lines().empty());
    EXPECT_EQ(selectedSlot(), 1);
}

TEST_F(ProfilesTabTest, AWheelPreviewOfAnUnselectedTileOnlySelectsIt)
{
    useProfiles({profile("p1", 3, 5,
                         {{0, spanned(action("wheel", "Dial", ActionKind::keyLogic,
                                             {{"controlSurface", "wheel"}, {"tapActionId", "copy"}}),
                                      2, 2)},
                          {4, action("copy", "Copy")}},
                         15)});
    openTab();
    // The cast gives null if the tile shows some other kind of live content, and the assertion
    // stops the test there.
    auto *dial = qobject_cast<KeyLogicTile *>(tile(0)->findChild<LiveTileContent *>());
    ASSERT_NE(dial, nullptr);
    // The click goes to the dial widget, not to the tile under it, so the slot can become selected
    // only if the dial passes the press on.
    const QPoint centre = dial->squareRect().center().toPoint();
    QTest::mouseClick(dial, Qt::LeftButton, {}, centre);
    settleEvents();
    EXPECT_EQ(selectedSlot(), 0) << "the press went on to the tile";
    EXPECT_TRUE(automation.lines().empty()) << "the dial ran its action on the click that selected it";

    // Selected, its own control runs.
    QTest::mouseClick(dial, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(waitUntil([&] { return !automation.lines().empty(); }));
}

TEST_F(ProfilesTabTest, ACreatedProfileIsSelectedAndTheProfileDialogShowsFiveRowsOrMore)
{
    // Twelve actions, so that a list showing five rows or more is limited by its height and not by
    // a lack of rows.
    std::map<int, ActionDefinition> slots;
    for (int i = 0; i < 12; ++i)
        slots[i] = action("a" + std::to_string(i), "Action " + std::to_string(i));
    useProfiles({profile("p1", 3, 5, slots, 15)});
    openTab({1590, 950});

    showProfileEditorDialog(window.get(), scope, stored("p1"));
    settleEvents();
    auto *dialog = window->findChild<ProfileEditorDialog *>();
    ASSERT_NE(dialog, nullptr);
    auto *list = dialog->findChild<QScrollArea *>(QStringLiteral("profileEditorActionList"));
    ASSERT_NE(list, nullptr);
    int inView = 0;
    for (QWidget *row : dialog->findChildren<QWidget *>(QStringLiteral("profileEditorActionRow"))) {
        // The row is mapped into the viewport's coordinates and counts only when it lies there
        // whole. A row 40 high that starts at y 180 of a viewport 200 high is not counted.
        const QRect at(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
        inView += row->isVisibleTo(dialog) && list->viewport()->rect().contains(at);
    }
    EXPECT_GE(inView, 5) << "rows of the action list in view at 1590 × 950";
    // The first dialog is closed and settled away before the next one opens, so that the second
    // findChild cannot return the old one.
    click(dialog->findChild<QPushButton *>(QStringLiteral("profileEditorCancel")));
    settleEvents();

    // A new profile, once created, is the one shown.
    click(topBar()->findChild<QToolButton *>(QStringLiteral("newProfile")));
    settleEvents();
    dialog = window->findChild<ProfileEditorDialog *>();
    ASSERT_NE(dialog, nullptr);
    auto *name = dialog->findChild<InspectorField *>(QStringLiteral("profileEditorName"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name->editor(), QStringLiteral("Games"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("profileEditorSave")));
    settleEvents();
    // The host chose the id, so the new profile is found by its name. No match leaves this empty,
    // and the assertion fails.
    std::optional<std::string> created;
    for (const Profile &each : host->profiles())
        if (each.name == "Games")
            created = each.id;
    ASSERT_TRUE(created);
    EXPECT_EQ(tab->selectedProfileId(), created);
    EXPECT_EQ(selectorNameOf(topBar()), QStringLiteral("Games"));
}

TEST_F(ProfilesTabTest, DeleteAsksAndOnlyYesRemovesTheProfile)
{
    enum class Answer { cancel, scrim, confirm };
    // Cancel and a click beside the question must both leave the profile alone. Each answer gets a
    // fresh host, as the confirmed one removes "p1".
    for (const Answer answer : {Answer::cancel, Answer::scrim, Answer::confirm}) {
        SCOPED_TRACE(int(answer));
        FreshHostScreen fresh;
        fresh.useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}), profile("p2", 3, 5, {})});
        fresh.openTab();
        QAction *remove = moreMenuOf(fresh.topBar())->findChild<QAction *>(QStringLiteral("delete"));
        ASSERT_NE(remove, nullptr);
        ASSERT_TRUE(remove->isEnabled());
        remove->trigger();
        fresh.settleEvents();
        const QList<ModalCard *> cards = openCards(fresh.window.get());
        // Exactly one card may be open, since the answers below all go to the first.
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0]->findChild<QLabel *>(QStringLiteral("yesNoText"))->text(),
                  QStringLiteral("Delete \"Deck p1\" from this desktop and connected mobile controllers?"));
        if (answer == Answer::cancel)
            click(cards[0]->findChild<QPushButton *>(QStringLiteral("yesNoCancel")));
        else if (answer == Answer::scrim)
            QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(3, 3));
        else
            click(cards[0]->findChild<QPushButton *>(QStringLiteral("yesNoConfirm")));
        fresh.settleEvents();
        // Only the confirmed answer removes "p1", and the selection then passes to the profile
        // that is left. After the other two both profiles remain and "p1" stays selected.
        const bool removed = answer == Answer::confirm;
        EXPECT_EQ(fresh.host->profiles().size(), removed ? 1u : 2u);
        EXPECT_EQ(fresh.tab->selectedProfileId(), std::optional<std::string>(removed ? "p2" : "p1"));
        EXPECT_EQ(selectorNameOf(fresh.topBar()), removed ? QStringLiteral("Deck p2") : QStringLiteral("Deck p1"));
    }
}

TEST_F(ProfilesTabTest, AnotherTabAndBackKeepsTheSelectedProfileWhileTheHostHasIt)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}), profile("p2", 2, 2, {{0, action("b", "B")}})});
    openTab();
    QAction *second = menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck p2"));
    ASSERT_NE(second, nullptr);
    second->trigger();
    click(tile(0));
    ASSERT_EQ(selectedSlot(), 0);
    // Coming back builds a new view, so tab is pointed at it again before any helper reads it. The
    // result says whether the view now shown really is a ProfilesTab. With removeMeanwhile, "p2"
    // goes while the tab is away and cannot react.
    const auto awayAndBack = [&](int away, bool removeMeanwhile) {
        openHostTab(screen, away);
        settleEvents();
        if (removeMeanwhile)
            runTask(host->removeProfile("p2"));
        openHostTab(screen, HostHomeScreen::profilesTab);
        settleEvents();
        tab = qobject_cast<ProfilesTab *>(hostTabView(screen));
        return tab != nullptr;
    };
    for (const int away : {int(HostHomeScreen::pairingTab), int(HostHomeScreen::settingsTab)}) {
        ASSERT_TRUE(awayAndBack(away, false));
        EXPECT_EQ(tab->selectedProfileId(), std::optional<std::string>("p2")) << away;
        EXPECT_EQ(selectorNameOf(topBar()), QStringLiteral("Deck p2")) << away;
        EXPECT_EQ(selectedSlot(), std::nullopt) << "the rest starts afresh";
    }
    // Gone while away: the first profile, as on a first visit.
    ASSERT_TRUE(awayAndBack(HostHomeScreen::pairingTab, true));
    EXPECT_EQ(tab->selectedProfileId(), std::optional<std::string>("p1"));
    EXPECT_EQ(selectorNameOf(topBar()), QStringLiteral("Deck p1"));
}

TEST_F(ProfilesTabTest, TheChosenProfileIsShownAgainAfterARestartWhileTheHostHasIt)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}), profile("p2", 2, 2, {{0, action("b", "B")}})});
    openTab();
    QAction *second = menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck p2"));
    ASSERT_NE(second, nullptr);
    second->trigger();
    settleEvents();
    // A new run: new settings read from the same file, a new window.
    std::vector<std::unique_ptr<UiSettingsState>> runs;
    const auto restart = [&] {
        // The old window goes before the settings are exchanged, so its widgets never see them
        // change. The new settings must then be read with init() and set on the scope before
        // openTab, because the tab looks up the remembered profile as it opens.
        window.reset();
        runs.push_back(std::make_unique<UiSettingsState>(settingsFolder.filePath(QStringLiteral("settings.ini")),
                                                         std::make_shared<MemoryCredentialStore>()));
        runTask(runs.back()->init());
        scope.setSettings(runs.back().get());
        openTab();
    };
    restart();
    EXPECT_EQ(tab->selectedProfileId(), std::optional<std::string>("p2"));
    EXPECT_EQ(selectorNameOf(topBar()), QStringLiteral("Deck p2"));

    // Gone by the next run: the first profile, and the choice stays for when it comes back.
    runTask(host->removeProfile("p2"));
    restart();
    EXPECT_EQ(tab->selectedProfileId(), std::optional<std::string>("p1"));
    // The stored choice is still "p2" although "p1" is shown: falling back does not write over it.
    // That is what lets "p2" be shown again once it is added back.
    EXPECT_EQ(runs.back()->hostSelectedProfileId(), "p2");
    runTask(host->addProfile(profile("p2", 2, 2, {})));
    restart();
    EXPECT_EQ(tab->selectedProfileId(), std::optional<std::string>("p2"));
    // The runs are local and die with the test, before the fixture itself. The window is closed
    // and the scope pointed back at the fixture's own settings, so that nothing is left holding a
    // destroyed object.
    window.reset();
    scope.setSettings(&settings);
}

TEST_F(ProfilesTabTest, ASelectedProfileThatVanishedLeavesNothingToEdit)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}), profile("p2", 2, 2, {})});
    openTab();
    QAction *second = menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck p2"));
    ASSERT_NE(second, nullptr);
    second->trigger();
    ASSERT_EQ(shownProfile()->id, "p2");
    // As when the profiles folder sync drops it: gone without the tab's doing.
    runTask(host->removeProfile("p2"));
    settleEvents();
    EXPECT_EQ(shownProfile(), std::nullopt);
    EXPECT_FALSE(grid().hasProfile());
    EXPECT_EQ(grid().shownTiles().size(), 15u) << "the empty 3 x 5 grid";
    EXPECT_FALSE(grid().autoPackButton()->isEnabled());
    EXPECT_FALSE(grid().pageBar().addButton()->isEnabled());
    // The same menu object is used again after the recovery below, so its entries have to be
    // switched on and off in place.
    QMenu *more = moreMenuOf(topBar());
    for (const char *value : {"edit", "delete", "primary"})
        EXPECT_FALSE(more->findChild<QAction *>(QLatin1String(value))->isEnabled()) << value;
    // The selector falls back to the first profile's name for display only. The tab itself still
    // has no shown profile, and so nothing to edit.
    EXPECT_EQ(selectorNameOf(topBar()), QStringLiteral("Deck p1")) << "the first preview's name";
    // Choosing from the menu recovers.
    menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck p1"))->trigger();
    EXPECT_EQ(shownProfile()->id, "p1");
    EXPECT_TRUE(more->findChild<QAction *>(QStringLiteral("delete"))->isEnabled());
}

// The selector sizes itself by the chosen name at once, not by the one shown before.
TEST_F(ProfilesTabTest, TheSelectorFitsANewlyChosenLongerName)
{
    Profile longer = profile("long", 3, 5, {});
    // The escapes are the UTF-8 bytes of Japanese letters. The space after the last one matters: a
    // hex escape takes in all hex digits that follow, and the "a" of "and" would be read as one.
    longer.name = "Workflow \xE3\x83\x87\xE3\x83\x83\xE3\x82\xAD and a good deal more";
    useProfiles({profile("s", 3, 5, {}), longer});
    openTab();
    menuEntry(selectorMenuOf(topBar()), QString::fromStdString(longer.name))->trigger();
    settleEvents();
    auto *name = topBar()->findChild<QLabel *>(QStringLiteral("selectedProfileName"));
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->text(), QString::fromStdString(longer.name));
    // The label's width is compared with what its present text asks for. A selector still sized
    // for the short name would come out narrower.
    EXPECT_GE(name->width(), name->sizeHint().width()) << "the name is cut off";
}

TEST_F(ProfilesTabTest, AFailedSaveShowsTheRedBarAndTheEditStaysInMemory)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}})});
    openTab();
    // From here on each save fails with this text. The bar must not repeat it, which the exact
    // comparison below makes certain.
    store.failSavesWith = "disk full";
    click(grid().pageBar().addButton());
    // Plain words; the store's own text is for the log.
    ASSERT_TRUE(waitUntil([&] { return barText().startsWith(QStringLiteral("Could not save your changes")); }));
    EXPECT_EQ(barText(), QStringLiteral("Could not save your changes: the data file could not be written. They are "
                                        "kept and saved as soon as it can."));
    EXPECT_EQ(barKind(), MessageBar::Kind::failure);
    // The added page is there, 15 slots grown to 30, although nothing was written: the edit is not
    // rolled back when its save fails.
    EXPECT_EQ(stored("p1").actions.size(), 30u);

    settings.setLanguage(AppLanguage::japanese);
    // A second failing edit gives the bar a new text. The wait is for the Japanese beginning,
    // because the English message may still be up.
    click(grid().pageBar().addButton());
    ASSERT_TRUE(waitUntil([&] { return barText().startsWith(QStringLiteral("変更を保存できませんでした")); }));
    EXPECT_EQ(barText(),
              QStringLiteral("変更を保存できませんでした: データファイルに書き込めませんでした。変更は保持され、"
                             "書き込めるようになりしだい保存されます。"));
}

TEST_F(ProfilesTabTest, AddPageStopsAtTheActionBound)
{
    // A page of 128 by 128 has 16384 slots, exactly the bound, so a second page would need 32768.
    // The refusal must come before the list is padded, which is why it still holds a single action
    // afterwards.
    useProfiles({profile("p1", 128, 128, {{0, action("a", "A")}})});
    openTab({1200, 800});
    click(grid().pageBar().addButton());
    ASSERT_TRUE(waitUntil([&] { return !barText().isEmpty(); }));
    EXPECT_EQ(barText(), QStringLiteral("Could not save the profile: a profile holds no more than 16384 actions"));
    EXPECT_EQ(barKind(), MessageBar::Kind::failure);
    EXPECT_EQ(stored("p1").actions.size(), 1u) << "nothing was added";
    EXPECT_EQ(grid().shownPage(), 0);
}

TEST_F(ProfilesTabTest, APressOnTheProfileBarClearsTheSelection)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}})});
    openTab();
    // Tap Preview is switched off so that the click on the tile can only select it.
    click(grid().tapPreviewToggle());
    click(tile(0));
    ASSERT_EQ(selectedSlot(), 0);
    click(grid().expandToggle()); // the grid's own controls are not "outside"
    settleEvents();
    ASSERT_EQ(selectedSlot(), 0);
    // The press is sent to the bar itself, not to one of its buttons, so only the rule about
    // pressing outside the grid can clear the selection.
    QTest::mouseClick(topBar(), Qt::LeftButton, {}, QPoint(2, 2));
    settleEvents();
    EXPECT_EQ(selectedSlot(), std::nullopt);
}

TEST_F(ProfilesTabTest, BothSidePanesKeepUpWithTheHostsProfiles)
{
    useProfiles(
        {profile("p1", 3, 5, {{0, action("a", "Copy")}}, 15), profile("p2", 3, 5, {{0, action("b", "Paste")}}, 15)});
    openTab();
    const auto rename = [&](const std::string &id, const std::string &name) {
        Profile changed = stored(id);
        changed.name = name;
        return host->updateProfile(changed); // in memory before the save's first wait
    };

    // An edit from elsewhere, before its notification arrives, then a refresh of the tab's own.
    QCoro::Task<void> early = rename("p2", "Renamed early");
    QAction *entry = menuEntry(selectorMenuOf(topBar()), QStringLiteral("Deck p2"));
    ASSERT_NE(entry, nullptr);
    // Choosing "p2" makes the tab refresh by itself. The library must then receive the host's
    // present profiles and not the list from the last notification.
    entry->trigger();
    EXPECT_EQ(inspectPane()->inputs().profiles, host->profiles());
    runTask(std::move(early));
    settleEvents();

    // The library pane is hidden while an action is selected; it catches up when it shows again.
    click(tile(0));
    settleEvents();
    ASSERT_EQ(paneKey(), QStringLiteral("settings"));
    // At this point only the inspector is in view, and it has to follow the rename at once.
    runTask(rename("p1", "Renamed while hidden"));
    settleEvents();
    EXPECT_EQ(inspector()->inputs().profiles, host->profiles());
    // Slot 1 is empty, so selecting it brings the library back, and the rename it missed must be
    // in its inputs by then.
    click(tile(1));
    settleEvents();
    ASSERT_EQ(paneKey(), QStringLiteral("inspect"));
    EXPECT_EQ(inspectPane()->inputs().profiles, host->profiles());
}

// Keeps what each watched widget painted.
class PaintRecorder final : public QObject
{
public:
    // Watches the widgets that exist below the root at this moment. The root itself and widgets
    // made later are not recorded, so a recorder belongs after the layout has settled.
    explicit PaintRecorder(QWidget *root)
    {
        for (QWidget *child : root->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    // One region for each widget, in that widget's own coordinates, joined over all its paints.
    // Looking up a widget that never painted adds an empty region, so "empty" means something only
    // for widgets that were watched.
    std::map<QObject *, QRegion> regions;

protected:
    // Returns false so that the event goes on to the widget, which paints as it would without the
    // recorder.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions[watched] += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

TEST_F(ProfilesTabTest, ARunningTimerRepaintsOnlyItsRingInTheGrid)
{
    useProfiles(
        {profile("p1", 3, 5,
                 {{0, action("tea", "Tea", ActionKind::timer, {{"duration", 60}})}, {1, action("keys", "Copy")}}, 15)});
    openTab();
    runTask(host->executeActionById("tea", std::string("p1")));
    timers.advance(1500ms); // the start's easing is over
    settleEvents();
    GridTile *timerTile = tile(0);
    ASSERT_TRUE(timerTile);
    auto *ring = timerTile->findChild<TimerTile *>();
    ASSERT_TRUE(ring);
    // The ring's rectangle has fractions. It is rounded outwards and given one more pixel on each
    // side, to leave room for smoothed edges.
    const QRect ringRect = TimerTileParts::ringRect(*ring).toAlignedRect().adjusted(-1, -1, 1, 1);
    // The recorder keeps a tile's region in the tile's coordinates, so the ring's rectangle is
    // moved into them.
    const QRect ringInTile(ring->mapTo(timerTile, ringRect.topLeft()), ringRect.size());

    // Created only now, so that the paints of the timer's start are not counted.
    PaintRecorder recorder(tab);
    timers.advance(1s);
    settleEvents();
    ASSERT_FALSE(recorder.regions[ring].isEmpty()) << "the count moved";
    EXPECT_TRUE(QRegion(ringInTile).contains(recorder.regions[timerTile].boundingRect()))
        << "the tile's own picture stays; only what lies under the ring is drawn again";
    EXPECT_TRUE(recorder.regions[tile(1)].isEmpty()) << "the other tiles stay as they are";
    // 2.5 of the 60 seconds have passed, and the 57.5 left show as 58. One second later 56.5 are
    // left, and the count reads 57.
    EXPECT_EQ(TimerTileParts::view(*ring).remainingSeconds, 58);

    // Nor are the pictures of the profile bar and the side pane made again.
    const auto pictures = [&] {
        return KeptPictureEffectParts::renders(*qobject_cast<KeptPictureEffect *>(topBar()->graphicsEffect()))
               + KeptPictureEffectParts::renders(*qobject_cast<KeptPictureEffect *>(sidePane()->graphicsEffect()));
    };
    // What matters is that the number stays the same over a second in which the timer's count
    // demonstrably moves.
    const int made = pictures();
    timers.advance(1s);
    settleEvents();
    EXPECT_EQ(TimerTileParts::view(*ring).remainingSeconds, 57);
    EXPECT_EQ(pictures(), made);
}

// The profile bar and the side pane lie on the moving backdrop, each kept as one picture.
class ProfilesTabPicturesTest : public ProfilesTabTest
{
protected:
    // Brings the window to rest before anything is counted. The pointers are set here, after
    // openTab has made the widgets, so each test calls this first.
    void openPictures()
    {
        loadAppFonts(); // text in the window's own fonts, as the program shows it
        useProfiles({profile("p1", 3, 5, {{0, action("a", "Copy")}}, 15)});
        openTab();
        settleEvents(); // the badges' start and the first layout passes are over
        backdrop = screen->findChild<RichBackdrop *>();
        bar = qobject_cast<KeptPictureEffect *>(topBar()->graphicsEffect());
        pane = qobject_cast<KeptPictureEffect *>(sidePane()->graphicsEffect());
        // A backdrop that stood still would let the tests pass without showing anything, so it has
        // to be moving.
        ASSERT_TRUE(backdrop && RichBackdropParts::isAnimating(*backdrop));
        ASSERT_TRUE(bar && pane);
        ASSERT_TRUE(picturesAtRest());
    }
    // The sum over both effects. It grows when either picture is made again, but does not say
    // which of the two it was.
    int renders() const { return KeptPictureEffectParts::renders(*bar) + KeptPictureEffectParts::renders(*pane); }
    // How far what the window shows lies from a drawing of it afresh in which every child of the
    // bar and the pane paints itself. Within two levels: a picture's half-transparent pixels are
    // rounded once more on their way to the window.
    int differenceFromFresh() const { return differenceFromDrawnAfresh(*window, {bar, pane}); }
    // The whole window at the backdrop's present moment, for a comparison with one drawn afresh.
    void repaintAtThisMoment() const { ASSERT_TRUE(repaintNow(*backdrop)); }
    // Frames pass until one makes neither picture again: what a change asked for is painted.
    bool picturesAtRest(const std::function<bool()> &busy = [] { return false; }) const
    {
        return paintUntilPicturesRest(
            *backdrop, [this] { return renders(); }, busy);
    }

    // All three belong to the window's widgets and are only borrowed here. They are null until
    // openPictures has run.
    RichBackdrop *backdrop = nullptr;
    KeptPictureEffect *bar = nullptr;
    KeptPictureEffect *pane = nullptr;
};

TEST_F(ProfilesTabPicturesTest, TheBackdropsFramesRepaintNothingOnTheBarOrThePane)
{
    openPictures();
    // The backdrop moves on with the clock. Painting it now makes the window show the same moment
    // as the fresh drawing it is compared with.
    repaintAtThisMoment();
    EXPECT_LE(differenceFromFresh(), 2);
    ASSERT_TRUE(picturesAtRest()); // drawing afresh made the pictures again
    const int before = renders();
    const std::uint64_t painted = RichBackdropParts::paintedFrames(*backdrop);
    // Recording starts once the pictures are at rest, so each region found below comes from the
    // backdrop's frames alone.
    PaintRecorder recorder(tab);
    test::advanceWholeFrames(timers, *backdrop, 4);
    // Proves that the backdrop did paint at least four frames. Otherwise the empty regions below
    // would mean nothing.
    EXPECT_GE(RichBackdropParts::paintedFrames(*backdrop), painted + 4);
    // The children paint only when their group's picture is made again, so an empty region for
    // each of them means that the frames used the kept pictures.
    for (QWidget *group : {static_cast<QWidget *>(topBar()), sidePane()})
        for (QWidget *child : group->findChildren<QWidget *>())
            EXPECT_TRUE(recorder.regions[child].isEmpty())
                << child->metaObject()->className() << " " << child->objectName().toStdString();
    EXPECT_EQ(renders(), before);
}

// Each change a user sees on the bar or the pane shows at once: the picture is made again and
// the window looks as if the children had painted themselves.
TEST_F(ProfilesTabPicturesTest, AChangeOnTheBarOrThePaneShowsAtOnce)
{
    openPictures();
    const LibraryOnScreen library(inspectPane());
    // Looks the first card up when the change runs, since the typing and clearing before it may
    // have altered the list.
    const auto card = [&] { return library.cards().at(0); };
    // The order matters, as all changes happen to one window. Clearing needs the text typed before
    // it, and the slot selected for the hint chip is still selected when the language switches.
    // Selecting an action comes last because it puts the inspector in the library's place.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"typing into the library's search", [&] { QTest::keyClicks(library.searchField(), QStringLiteral("app")); }},
        {"clearing it", [&] { QTest::mouseClick(library.clearButton(), Qt::LeftButton); }},
        {"a library card hovered", [&] { QTest::mouseMove(card(), card()->rect().center()); }},
        {"a hint chip changing with the selected slot", [&] { click(tile(3)); }},
        {"the library scrolled",
         [&] { library.findChild<QScrollArea *>(QStringLiteral("libraryBody"))->verticalScrollBar()->setValue(160); }},
        {"the language switched", [&] { settings.setLanguage(AppLanguage::japanese); }},
        {"the profile renamed in the bar",
         [&] {
             Profile renamed = stored("p1");
             renamed.name = "Renamed deck";
             runTask(host->updateProfile(renamed));
         }},
        {"an action selected: the inspector fades in",
         [&] {
             click(tile(0));
             timers.advance(ProfilesTab::paneFade + 100ms);
             backdrop->update(); // the window at the backdrop's new moment
         }},
    };
    // True while any animation object below the tab is running. A hover that eases in makes its
    // picture several times, and a comparison made half way would be of a passing state.
    const auto animating = [&] {
        const QList<QAbstractAnimation *> animations = tab->findChildren<QAbstractAnimation *>();
        return std::any_of(animations.begin(), animations.end(),
                           [](QAbstractAnimation *each) { return each->state() == QAbstractAnimation::Running; });
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        repaintAtThisMoment();
        // The count is taken after the repaint and just before the change, so any increase comes
        // from the change.
        const int before = renders();
        change();
        // Qt's own repaints alone until the change is over (a hover eases in): the comparison
        // below draws the window afresh, which makes the pictures again.
        EXPECT_TRUE(waitUntil([&] { return renders() > before && !animating(); }));
        // One change can take several turns (the language switch lays the tab out anew, and one
        // of the two pictures may be made before the other): compare once neither is made again.
        EXPECT_TRUE(picturesAtRest(animating));
        EXPECT_LE(differenceFromFresh(), 2);
    }
    // The third chip speaks of placing by double-click because empty slot 3 was selected, and in
    // Japanese because the language changed after that. The pane is hidden by now, but its label
    // keeps the text.
    EXPECT_EQ(namedChild<QLabel>(inspectPane()->findChildren<InspectHintChip *>()[2], QStringLiteral("hintChipLabel"))
                  ->text(),
              QStringLiteral("ダブルクリックで配置"));
    EXPECT_EQ(selectorNameOf(topBar()), QStringLiteral("Renamed deck"));
    EXPECT_EQ(paneKey(), QStringLiteral("settings"));
}

// A focused search field blinks its cursor, each blink a repaint of its own.
TEST_F(ProfilesTabPicturesTest, TheSearchFieldsCursorKeepsBlinking)
{
    openPictures();
    QLineEdit *search = LibraryOnScreen(inspectPane()).searchField();
    search->setFocus();
    // The focus arrives through the window system and can take a few turns. The cursor blinks only
    // in a field that has it.
    ASSERT_TRUE(waitUntil([&] { return search->hasFocus(); }));
    // Only the side pane's pictures are counted, since the search field lies in it and its
    // blinking leaves the bar alone.
    const int before = KeptPictureEffectParts::renders(*pane);
    // Two more pictures are asked for, because a single one could still be the last effect of the
    // field gaining focus.
    EXPECT_TRUE(waitUntil([&] { return KeptPictureEffectParts::renders(*pane) >= before + 2; }));
}

} // namespace
} // namespace bruneld::test
