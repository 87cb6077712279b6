/*
 * Shows a real pane in a window, sends it mouse and key events, and checks the texts it displays,
 * the cards that pass its filters and the actions it hands out by double click or drag. The
 * fixture shares one set of settings, timers and scope; a click on a chip selects only when a
 * timer runs out, so tests advance a manual clock instead of waiting. Placed actions reach a list
 * through the callback given with the inputs, and later inputs replace that callback. The last
 * case repeats a run per language and writes pictures to disk.
 */
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "support/memory_credential_store.h"
#include "test_paths.h"

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "features/common/painters/rive_accent_badge.h"
#include "features/host/presentation/action_editor/inspector/inspect_hint_chip.h"
#include "features/host/presentation/action_editor/inspector/library_on_screen.h"
#include "features/host/presentation/action_editor/library/action_library.h"
#include "features/host/presentation/action_editor/library/action_variant_chip.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include "support/glyph_check.h"
#include "support/language_param.h"
#include "support/named_child.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// A double click as the window system delivers it: press, release, press, double click, release.
void deliverDoubleClick(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    // `held` is the button state after the event, as Qt reports it: left while pressed, none once
    // released.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    // All five events are sent within one call, so no timer can run between the two clicks.
    for (int click = 0; click < 2; ++click) {
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        if (click == 1)
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// Owns everything the pane depends on and finds its parts anew on each call, so that a helper sees
// the state after the latest filter, refresh or resize.
class ActionInspectPaneTest : public ::testing::Test
{
protected:
    // Order matters: the settings are initialised and the manual timers are in the scope before
    // the pane is built from it.
    ActionInspectPaneTest()
        : settings(folder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        loadAppFonts(); // before the widgets paint their icons
        runTask(settings.init());
        scope.setTimers(timers);
        AppTheme::apply(window);
        pane = new ActionInspectPane(scope, &window);
        // Starts with no slot selected and records each placed action. A test that sends inputs
        // with an empty `onPlace` stops this recording.
        pane->setInputs({.profiles = {}, .selectedSlot = std::nullopt, .onPlace = [this](const ActionDefinition &a) {
                             placed.push_back(a);
                         }});
        // The pane sits in no layout, so it has to be given the window's size by hand here and
        // after later window resizes.
        window.resize(420, 900);
        pane->resize(window.size());
        window.show();
        // A fatal ASSERT returns from its function and cannot be used in a constructor, so a
        // failure here is only recorded and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    LibraryOnScreen library() const { return LibraryOnScreen(pane); }
    QLabel *message() const { return pane->findChild<QLabel *>(QStringLiteral("inspectPaneMessage")); }
    RiveAccentBadge *badge() const { return pane->findChild<RiveAccentBadge *>(); }
    // The hint chips under the message, left to right.
    std::vector<InspectHintChip *> hintChips() const
    {
        // The index used by the tests follows Qt's child order, not the geometry, so it means left
        // to right only while the chips are created in that order.
        const QList<InspectHintChip *> chips = pane->findChildren<InspectHintChip *>();
        return {chips.begin(), chips.end()};
    }
    QString hintChipText(std::size_t index) const
    {
        // An index past the last chip throws from `at`, while a chip without its label gives an
        // empty text that fails the caller's comparison.
        auto *text = namedChild<QLabel>(hintChips().at(index), QStringLiteral("hintChipLabel"));
        return text ? text->text() : QString();
    }
    // A short pane: its title in the smaller style.
    bool compact() const
    {
        auto *title = pane->findChild<QLabel *>(QStringLiteral("inspectPaneTitle"));
        EXPECT_NE(title, nullptr);
        // EXPECT does not stop the function, so the pointer is tested once more before use.
        return title && title->font() == AppTheme::font(TextStyle::titleMedium);
    }
    std::vector<QString> cardTitles() const
    {
        std::vector<QString> titles;
        for (ActionLibraryCard *card : library().cards())
            titles.push_back(card->accessibleName());
        return titles;
    }
    // Returns null when the filters have removed the card, so callers check the result before
    // using it.
    ActionLibraryCard *card(const QString &title) const
    {
        for (ActionLibraryCard *each : library().cards())
            if (each->accessibleName() == title)
                return each;
        return nullptr;
    }
    void type(const QString &text)
    {
        // Clearing first makes each call replace the query; without it "zzz" after "page" would
        // search for "pagezzz".
        library().searchField()->clear();
        QTest::keyClicks(library().searchField(), text);
    }
    // A full single tap: the click, then one millisecond more than the double-click interval, so
    // that the delayed selection has happened on return. With an interval of 400 ms the clock
    // moves by 401.
    void tap(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        timers.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
    }

    // Members are destroyed in reverse order, so the window takes the pane down while scope,
    // timers and settings still exist, and the folder outlives the settings file in it. Keep this
    // order.
    QTemporaryDir folder;
    UiSettingsState settings;
    ManualTimerSource timers;
    AppStateScope scope;
    QWidget window;
    ActionInspectPane *pane = nullptr;
    std::vector<ActionDefinition> placed;
};

TEST_F(ActionInspectPaneTest, TheHeaderTellsWhatTheSelectionAllows)
{
    EXPECT_EQ(message()->text(),
              QStringLiteral("Pick a category first, then drag or double-click to place an action."));
    EXPECT_EQ(hintChipText(2), QStringLiteral("Select a slot"));
    // Slots count from 0 in the inputs and from 1 in the message: 0 reads as "Slot 1", and 4
    // further down as 5.
    pane->setInputs({.profiles = {}, .selectedSlot = 0, .onPlace = {}});
    EXPECT_EQ(message()->text(),
              QStringLiteral("Slot 1 is active. Choose a variant, then drag or double-click to place it."));
    EXPECT_EQ(hintChipText(2), QStringLiteral("Double-click to place"));

    ASSERT_TRUE(settings.setLanguage(AppLanguage::japanese));
    pane->setInputs({.profiles = {}, .selectedSlot = 4, .onPlace = {}});
    EXPECT_EQ(
        message()->text(),
        QStringLiteral("スロット 5 が選択中です。派生アクションを選び、ドラッグまたはダブルクリックで配置します。"));
    EXPECT_EQ(library().categoryChip("all")->label(), QStringLiteral("すべて"));

    // Regular layout shows hints and the badge; a short pane shows neither, a narrow one no badge.
    EXPECT_FALSE(compact());
    EXPECT_TRUE(hintChips().front()->isVisible());
    EXPECT_TRUE(badge()->isVisible());
    pane->resize(420, 250);
    EXPECT_TRUE(compact());
    EXPECT_FALSE(hintChips().front()->isVisible());
    EXPECT_FALSE(badge()->isVisible());
    // The height is back at 900, so only the width of 300 can be hiding the badge here.
    pane->resize(300, 900);
    EXPECT_FALSE(compact());
    EXPECT_FALSE(badge()->isVisible());
}

TEST_F(ActionInspectPaneTest, SearchAndCategoryFilterTheCards)
{
    // The unfiltered count is the baseline for the blank query below. It is fixed at 11, so adding
    // or removing a library card means changing this number.
    const std::size_t all = cardTitles().size();
    ASSERT_EQ(all, 11u);
    // A query of blanks counts as no query: all cards stay and there is nothing to clear.
    type(QStringLiteral("   "));
    EXPECT_EQ(cardTitles().size(), all);
    EXPECT_FALSE(library().clearButton()->isVisible());

    // Upper-case text finds the mixed-case title, so the search ignores case.
    type(QStringLiteral("HOTKEY"));
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Hotkeys")});
    ASSERT_TRUE(library().clearButton()->isVisible());
    EXPECT_EQ(library().clearButton()->toolTip(), QStringLiteral("Clear Search"));

    // Text and category must both match. "Web & Data" does not contain "page", so the search looks
    // at more than the title.
    type(QStringLiteral("page"));
    QTest::mouseClick(library().categoryChip("data"), Qt::LeftButton);
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Web & Data")});
    EXPECT_TRUE(library().categoryChip("data")->isSelected());
    EXPECT_FALSE(library().categoryChip("all")->isSelected());

    // Nothing passes: the header stays so the filter can change.
    type(QStringLiteral("zzz"));
    EXPECT_TRUE(cardTitles().empty());
    EXPECT_TRUE(library().noMatchLabel()->isVisible());
    EXPECT_EQ(library().noMatchLabel()->text(), QStringLiteral("No actions matched your search."));
    EXPECT_TRUE(library().header()->isVisible());

    QTest::mouseClick(library().clearButton(), Qt::LeftButton);
    EXPECT_EQ(library().query(), QString());
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Web & Data")}); // the category stays

    // Too short for the header: the filter still applies.
    type(QStringLiteral("page"));
    library().resize(library().width(), 150);
    EXPECT_FALSE(library().header()->isVisible());
    EXPECT_EQ(cardTitles(), std::vector<QString>{QStringLiteral("Web & Data")});
}

TEST_F(ActionInspectPaneTest, CardsPlaceTheirSelectedVariantAndKeepItWhileListed)
{
    type(QStringLiteral("hotkey"));
    ActionLibraryCard *hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    // Chips 1 and 2 are indexed below; stopping here keeps a shorter list from being read past its
    // end.
    ASSERT_GE(LibraryOnScreen::variantChipsOf(hotkeys).size(), 3u);
    const ActionDefinition first = LibraryOnScreen::catalogueTemplate("Hotkeys", hotkeys->selectedIndex());

    QTest::mouseDClick(hotkeys, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], first);
    // The placed action still carries the catalogue's template id; the pane does not give it a new
    // one.
    EXPECT_TRUE(placed[0].id.starts_with("tmpl-"));

    // A tap selects only after the double-click interval.
    ActionVariantChip *second = LibraryOnScreen::variantChipsOf(hotkeys)[1];
    // A plain click instead of `tap`, because the state before the interval ends is checked too.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(hotkeys->selectedIndex(), 0);
    timers.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
    EXPECT_EQ(hotkeys->selectedIndex(), 1);
    EXPECT_TRUE(second->isSelected());

    // A double tap on another chip places that one and leaves the card's selection, also once
    // the double-click interval is over.
    deliverDoubleClick(LibraryOnScreen::variantChipsOf(hotkeys)[2]);
    // Gives a selection left pending by the first of the two clicks the chance to fire; the index
    // must still be 1 afterwards.
    timers.advance(1s);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].label, LibraryOnScreen::variantChipsOf(hotkeys)[2]->label().toStdString());
    EXPECT_EQ(hotkeys->selectedIndex(), 1);
    EXPECT_FALSE(LibraryOnScreen::variantChipsOf(hotkeys)[2]->isSelected());
    // A single tap afterwards still selects.
    tap(LibraryOnScreen::variantChipsOf(hotkeys)[0]);
    EXPECT_EQ(hotkeys->selectedIndex(), 0);
    // Moves back to variant 1, since with variant 0 the refresh below could not tell a kept
    // selection from a reset one.
    tap(LibraryOnScreen::variantChipsOf(hotkeys)[1]);

    // A refresh keeps the card and its variant; filtered out and back, it starts afresh.
    pane->setInputs({.profiles = {}, .selectedSlot = 2, .onPlace = {}});
    // Compares pointers: the refresh must reuse the very same card widget, not build an equal one.
    EXPECT_EQ(card(QStringLiteral("Hotkeys")), hotkeys);
    EXPECT_EQ(hotkeys->selectedIndex(), 1);
    EXPECT_EQ(library().query(), QStringLiteral("hotkey"));
    // Filtering the card out ends its life in the list, so it is looked up again below instead of
    // being used through `hotkeys`.
    type(QStringLiteral("zzz"));
    type(QStringLiteral("hotkey"));
    ASSERT_NE(card(QStringLiteral("Hotkeys")), nullptr);
    EXPECT_EQ(card(QStringLiteral("Hotkeys"))->selectedIndex(), 0);
}

TEST_F(ActionInspectPaneTest, DraggingACardOrAChipHandsItsTemplateToTheDragStarter)
{
    type(QStringLiteral("hotkey"));
    ActionLibraryCard *hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    ASSERT_GE(LibraryOnScreen::variantChipsOf(hotkeys).size(), 3u);
    struct Drag
    {
        QWidget *source;
        ActionDefinition templateAction;
        QPoint grab;
    };
    std::vector<Drag> drags;
    pane->setOnDragStart([&](QWidget *source, const ActionDefinition &templateAction, QPoint grab) {
        drags.push_back({source, templateAction, grab});
    });
    // The first move goes 4 pixels past Qt's drag distance and the second must not start another
    // drag. With a distance of 10, a press at (30, 30) moves to (44, 30) and then to (80, 40).
    const auto drag = [](QWidget *source, QPoint from) {
        QTest::mousePress(source, Qt::LeftButton, {}, from);
        QTest::mouseMove(source, from + QPoint(QApplication::startDragDistance() + 4, 0));
        QTest::mouseMove(source, from + QPoint(50, 10));
        QTest::mouseRelease(source, Qt::LeftButton, {}, from + QPoint(50, 10));
    };
    drag(hotkeys, QPoint(30, 30));
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].source, hotkeys);
    EXPECT_EQ(drags[0].templateAction, LibraryOnScreen::catalogueTemplate("Hotkeys", hotkeys->selectedIndex()));
    // The grab point is where the press happened, not where the pointer was when the drag began.
    EXPECT_EQ(drags[0].grab, QPoint(30, 30));

    // A chip drags its own variant, once, and its release is no tap: the card's selection stays.
    ActionVariantChip *third = LibraryOnScreen::variantChipsOf(hotkeys)[2];
    drag(third, QPoint(5, 5));
    // Lets a tap wrongly taken from the release fire before the selection is checked.
    timers.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[1].source, third);
    EXPECT_EQ(drags[1].templateAction.label, third->label().toStdString());
    EXPECT_EQ(drags[1].templateAction, LibraryOnScreen::catalogueTemplate("Hotkeys", 2));
    // The card still has variant 0 selected, so this shows that the template came from the dragged
    // chip.
    EXPECT_NE(drags[1].templateAction, LibraryOnScreen::catalogueTemplate("Hotkeys", hotkeys->selectedIndex()));
    EXPECT_EQ(drags[1].grab, QPoint(5, 5));
    EXPECT_EQ(hotkeys->selectedIndex(), 0);
    // A press that barely moves is still a tap.
    QTest::mousePress(third, Qt::LeftButton, {}, QPoint(5, 5));
    // One pixel stays below the drag distance, so the release counts as a tap and selects variant
    // 2.
    QTest::mouseMove(third, QPoint(6, 5));
    QTest::mouseRelease(third, Qt::LeftButton, {}, QPoint(6, 5));
    timers.advance(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
    EXPECT_EQ(drags.size(), 2u);
    EXPECT_EQ(hotkeys->selectedIndex(), 2);
    // The recording callback from the constructor is still installed, so an empty list means that
    // neither drags nor taps placed anything.
    EXPECT_TRUE(placed.empty());
}

class ActionInspectPaneScreenshots : public ActionInspectPaneTest, public ::testing::WithParamInterface<AppLanguage>
{};

// For review under build/screenshots/; checked for what it must show, never pixel by pixel.
TEST_P(ActionInspectPaneScreenshots, ThePaneWithTheLibrary)
{
    loadAppFonts();
    ASSERT_TRUE(settings.setLanguage(GetParam()));
    pane->setInputs({.profiles = {}, .selectedSlot = 3, .onPlace = {}});
    window.resize(440, 900);
    pane->resize(window.size());
    QCoreApplication::processEvents(); // the layout passes of the new inputs and size
    const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(shots);
    const bool japanese = GetParam() == AppLanguage::japanese;
    const QImage picture = window.grab().toImage();
    EXPECT_TRUE(picture.save(
        shots + (japanese ? QStringLiteral("/inspect-pane-ja.png") : QStringLiteral("/inspect-pane-en.png"))));
    EXPECT_FALSE(cardTitles().empty());
    EXPECT_TRUE(library().cards().front()->isVisible());
    const QString suffix = japanese ? QStringLiteral("-ja.png") : QStringLiteral("-en.png");
    // No match: the header stays above the message.
    QTest::keyClicks(library().searchField(), QStringLiteral("zzz"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(library().noMatchLabel()->isVisible());
    EXPECT_TRUE(window.grab().toImage().save(shots + QStringLiteral("/inspect-pane-no-match") + suffix));
    // Brings the cards back, so that the compact picture shows the library and not the empty
    // result.
    library().searchField()->clear();
    // Compact: no hints, no badge.
    window.resize(440, 250);
    pane->resize(window.size());
    QCoreApplication::processEvents();
    EXPECT_TRUE(compact());
    EXPECT_TRUE(window.grab().toImage().save(shots + QStringLiteral("/inspect-pane-compact") + suffix));
    // Only the Japanese run checks glyphs, as its texts need a font that covers them.
    if (japanese) {
        expectRealGlyphs(*library().noMatchLabel());
        expectRealGlyphs(*message());
        auto *heading = library().findChild<QLabel *>(QStringLiteral("libraryCategoryTitle"));
        ASSERT_NE(heading, nullptr);
        expectRealGlyphs(*heading);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ActionInspectPaneScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test
