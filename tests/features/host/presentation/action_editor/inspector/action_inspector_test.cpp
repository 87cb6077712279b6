/*
 * Opens the inspector on a sample profile, edits it through real clicks and keys, and checks both
 * the values shown and the changes reported. Each test sets the profile and the selected slot, and
 * a refresh passes them to the inspector; an edit travels the other way, through a recorded change
 * into the stored action, and then comes back with the next refresh. Most cases therefore compare
 * three places: the field, the recorded changes and the stored action. Fields are expected to
 * survive a refresh, so focus and typed text can be checked across it.
 */
#include "features/host/presentation/action_editor/inspector/action_inspector.h"

#include "features/host/presentation/action_editor/fields/accent_preset_row.h"
#include "features/host/presentation/action_editor/fields/field_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_multiline_field.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/fields/inspector_summary_chip.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_header.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"
#include "support/named_child.h"

#include "app/line_editor.h"
#include "app/plain_text_editor.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

namespace bruneld::test {
namespace {

// Adds lookups by object name to the shared inspector fixture, which holds the profile, the
// selected slot and the recorded changes.
class ActionInspectorTest : public InspectorTest
{
protected:
    // A missing field is recorded as a failure with its name and gives null; the tests use the
    // result without a check of their own.
    QLineEdit *editorOf(const char *fieldName) const
    {
        auto *field = find<InspectorField>(QString::fromLatin1(fieldName));
        EXPECT_NE(field, nullptr) << fieldName;
        return field ? field->editor() : nullptr;
    }
    // The click lands in the middle of the field, past a short text, so the caret goes to the end
    // and typing appends: "Copy" and "!" give "Copy!". A failed ASSERT leaves only this helper,
    // not the calling test.
    void typeInto(QLineEdit *editor, const QString &text)
    {
        QTest::mouseClick(editor, Qt::LeftButton);
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClicks(editor, text);
    }
    // The label must exist, since the result of the lookup is used unchecked.
    QString headerText(const char *name) const { return find<QLabel>(QString::fromLatin1(name))->text(); }
    QString chipValue(const char *name) const
    {
        // The `test::` prefix is needed: inside the class the member of the same name hides the
        // free function.
        return test::chipValue(find<InspectorSummaryChip>(QString::fromLatin1(name)))->text();
    }
};

TEST_F(ActionInspectorTest, PlaceholderWithoutAnEnabledActionInTheSlot)
{
    ActionDefinition disabled = sampleAction("a2", "Off");
    disabled.isEnabled = false;
    const Profile twoSlots = sampleProfile({sampleAction("a1", "Copy"), disabled});
    // With two actions the valid slots are 0 and 1, so 2 is the first one out of range. Slot 1 is
    // in range but holds the disabled action.
    const struct
    {
        const char *name;
        std::optional<Profile> profile;
        std::optional<int> slot;
    } rows[] = {
        {"no profile", std::nullopt, 0},           {"no slot", twoSlots, std::nullopt},
        {"slot equal to the length", twoSlots, 2}, {"slot beyond the length", twoSlots, 9},
        {"negative slot", twoSlots, -1},           {"disabled action", twoSlots, 1},
    };
    // Starts in the edit view, so the first row proves the switch to the placeholder and the
    // others that it stays.
    open(twoSlots, 0);
    for (const auto &row : rows) {
        profile = row.profile;
        selected = row.slot;
        refresh();
        EXPECT_TRUE(showsPlaceholder()) << row.name;
        // The header's placeholder: its caption as the title, no action title or chips.
        EXPECT_FALSE(namedChild(header(), QStringLiteral("inspectorHeaderTitle"))->isVisibleTo(header())) << row.name;
        EXPECT_TRUE(find<QLabel>(QStringLiteral("inspectorPlaceholderText"))->isVisible()) << row.name;
        EXPECT_EQ(headerText("inspectorPlaceholderText"), QStringLiteral("Select a button to edit its settings."))
            << row.name;
        EXPECT_FALSE(find(QStringLiteral("inspectorAppearance"))->isVisible()) << row.name;
    }
    // The last row left the disabled action selected, so this refresh draws the placeholder again,
    // now in Japanese.
    settings.setLanguage(AppLanguage::japanese);
    refresh();
    EXPECT_EQ(headerText("inspectorPlaceholderText"), QStringLiteral("設定を編集するボタンを選択してください。"));
    EXPECT_EQ(headerText("inspectorHeaderSummary"),
              QStringLiteral("ボタンを選択すると、見た目・動作・ジェスチャーをまとめて編集できます。"));

    // Back to an enabled action: the same inspector shows the edit view.
    profile = twoSlots;
    selected = 0;
    refresh();
    EXPECT_FALSE(showsPlaceholder());
    EXPECT_TRUE(find(QStringLiteral("inspectorAppearance"))->isVisible());
}

// The word that a paste was cut comes in the language shown, from a single-line field of the
// behaviour section and from a multi-line one, as it does from the title.
TEST_F(ActionInspectorTest, AKindsFieldsSayAPasteWasCutInTheLanguageShown)
{
    // Slot 0 gets a kind edited in a multi-line field and slot 1 a kind edited in a single-line
    // one; both start with an empty payload.
    ActionDefinition typing = sampleAction("typing", "Typing");
    typing.kind = ActionKind::text;
    typing.payload = Json::object();
    ActionDefinition sign = sampleAction("sign", "Sign");
    sign.kind = ActionKind::handSignAction;
    sign.payload = Json::object();
    open(sampleProfile({typing, sign}), 0);
    // The text has to be longer than either field accepts, or no cut would be reported. Raising a
    // field's limit to 70,000 or more would break this test.
    QGuiApplication::clipboard()->setText(QString(70'000, QLatin1Char('a')));
    // Only a fragment of each message is compared, so the limit's number can change without
    // touching the test.
    const std::pair<AppLanguage, QString> languages[] = {
        {AppLanguage::japanese, QStringLiteral("文字までです")},
        {AppLanguage::english, QStringLiteral("this field holds at most")},
    };
    for (const auto &[language, words] : languages) {
        settings.setLanguage(language);
        // The previous pass ended on slot 1, so each pass has to return to the multi-line field
        // first.
        selected = 0;
        refresh();
        auto *multiline = inspector->findChild<InspectorMultilineField *>();
        ASSERT_NE(multiline, nullptr);
        auto *plain = multiline->findChild<PlainTextEditor *>();
        // The spy is attached before the paste, because it records only signals sent after its
        // creation.
        QSignalSpy plainCuts(plain, &PlainTextEditor::pasteCut);
        plain->setFocus();
        plain->paste();
        ASSERT_EQ(plainCuts.count(), 1) << int(language);
        EXPECT_TRUE(plainCuts.takeFirst().at(0).toString().contains(words)) << int(language);

        selected = 1;
        refresh();
        LineEditor *line = nullptr;
        // The loop does not stop at the first hit: the last field other than the title that is not
        // hidden within the inspector is used.
        for (auto *field : inspector->findChildren<InspectorField *>())
            if (field->objectName() != QStringLiteral("inspectorTitle") && field->isVisibleTo(inspector))
                line = field->editor();
        ASSERT_NE(line, nullptr);
        QSignalSpy lineCuts(line, &LineEditor::pasteCut);
        line->setFocus();
        // Empties the field, which in the second pass still holds text from the first, so that the
        // paste alone decides whether something is cut.
        line->clear();
        // Pastes by the keyboard shortcut, while the multi-line editor above is pasted into by a
        // direct call.
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(lineCuts.count(), 1) << int(language);
        EXPECT_TRUE(lineCuts.takeFirst().at(0).toString().contains(words)) << int(language);
    }
}

TEST_F(ActionInspectorTest, HeaderSumsTheActionUpInBothLanguages)
{
    // A label of blanks counts as no title, so the header falls back to "Untitled Button", while
    // the stored label keeps its two spaces.
    ActionDefinition rive = sampleAction("a1", "  ");
    // The path to an animation is what turns the visual chip to "Rive" and gives it the matching
    // icon.
    rive.rivePath = "/anim/x.riv";
    rive.hapticPattern = HapticPattern::heavy;
    open(sampleProfile({rive}), 0);
    EXPECT_EQ(headerText("inspectorHeaderSlot"), QStringLiteral("Settings [Slot 1]"));
    EXPECT_EQ(headerText("inspectorHeaderTitle"), QStringLiteral("Untitled Button"));
    EXPECT_EQ(headerText("inspectorHeaderSummary"),
              QStringLiteral("Capture a shortcut or define a sequential key pattern."));
    EXPECT_EQ(chipValue("inspectorChipSlot"), QStringLiteral("1"));
    EXPECT_EQ(chipValue("inspectorChipType"), QStringLiteral("Hotkey"));
    EXPECT_EQ(chipValue("inspectorChipVisual"), QStringLiteral("Rive"));
    EXPECT_EQ(chipIcon(find<InspectorSummaryChip>(QStringLiteral("inspectorChipVisual")))->ligature(), "animation");
    EXPECT_EQ(chipValue("inspectorChipHaptic"), QStringLiteral("heavy"));
    // The behaviour card repeats the header's summary, so the two are compared with each other
    // instead of with a second copy of the text.
    EXPECT_EQ(sectionSubtitle(find<InspectorSectionCard>(QStringLiteral("inspectorBehavior")))->text(),
              headerText("inspectorHeaderSummary"));

    settings.setLanguage(AppLanguage::japanese);
    // Replaces the label alone; path, haptic pattern and the rest carry over into the Japanese
    // half.
    profile->actions[0] = profile->actions[0].copyWith({.label = " Spaced "});
    refresh();
    EXPECT_EQ(headerText("inspectorHeaderCaption"), QStringLiteral("ボタン設定"));
    EXPECT_EQ(headerText("inspectorHeaderSlot"), QStringLiteral("設定 [スロット 1]"));
    EXPECT_EQ(headerText("inspectorHeaderTitle"), QStringLiteral(" Spaced ")); // as stored
    EXPECT_EQ(chipCaption(find<InspectorSummaryChip>(QStringLiteral("inspectorChipType")))->text(),
              QStringLiteral("種類"));
    EXPECT_EQ(chipValue("inspectorChipType"), QStringLiteral("Hotkey")); // English in both languages
    EXPECT_EQ(sectionTitle(find<InspectorSectionCard>(QStringLiteral("inspectorGestures")))->text(),
              QStringLiteral("ジェスチャー (任意)"));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("clearSlotButton"))->text(), QStringLiteral("スロットをクリア"));
}

TEST_F(ActionInspectorTest, ALongTitleIsElidedInTheHeaderAndLeavesTheBodyItsHeight)
{
    open(sampleProfile({sampleAction("a1", "Copy")}), 0);
    // Both heights are measured with a short title first; the long one must leave them unchanged.
    const int shortHeader = header()->height();
    const int shortBody = body()->height();
    // The phrase has 23 characters, so 15 copies make 345, cut to 330. The cut falls after "Copy
    // the", which leaves no blank at the end.
    const QString longTitle = QString(QStringLiteral("Copy the selected text ")).repeated(15).left(330);
    profile->actions[0] = profile->actions[0].copyWith({.label = longTitle.toStdString()});
    refresh();
    // Without this pass the heights below could still be those from before the refresh.
    QCoreApplication::processEvents(); // the layout passes the new title asks for
    auto *title = find<QLabel>(QStringLiteral("inspectorHeaderTitle"));
    EXPECT_EQ(title->text(), longTitle) << "the whole title is kept";
    EXPECT_EQ(title->toolTip(), longTitle);
    EXPECT_EQ(header()->height(), shortHeader);
    EXPECT_EQ(body()->height(), shortBody);
    EXPECT_LE(title->geometry().right(), header()->width()) << "clipped, not elided";
    EXPECT_EQ(title->height(), title->sizeHint().height()) << "one line";
}

TEST_F(ActionInspectorTest, TitleStoresEachKeystrokeUntrimmedAndKeepsTheTypedText)
{
    open(sampleProfile({sampleAction("a1", "Copy")}), 0);
    QLineEdit *title = editorOf("inspectorTitle");
    // Blanks show best that nothing is trimmed: a trimmed "Copy " would equal the stored label,
    // and the keystroke would be lost.
    typeInto(title, QStringLiteral("  "));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].second.label, "Copy ");
    EXPECT_EQ(changes[1].second.label, "Copy  ");
    EXPECT_EQ(changes[1].first, 0);
    EXPECT_EQ(stored().label, "Copy  ");
    // The owner rebuilt after each keystroke; the same field kept the focus and the caret.
    EXPECT_EQ(editorOf("inspectorTitle"), title);
    EXPECT_TRUE(title->hasFocus());
    // Four letters and two blanks put the caret at 6.
    EXPECT_EQ(title->cursorPosition(), 6);
    EXPECT_EQ(headerText("inspectorHeaderTitle"), QStringLiteral("Copy  "));
    // Only the label changed.
    EXPECT_EQ(stored().copyWith({.label = "Copy"}), sampleAction("a1", "Copy"));
}

TEST_F(ActionInspectorTest, EmptiedTitleStoresNothingAndShowsTheStoredLabelAfterwards)
{
    open(sampleProfile({sampleAction("a1", "Copy")}), 0);
    QLineEdit *title = editorOf("inspectorTitle");
    QTest::mouseClick(title, Qt::LeftButton);
    title->selectAll();
    // Leaves the field empty, and the next key makes it a single blank; neither may reach the
    // stored label.
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClicks(title, QStringLiteral(" "));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(title->text(), QStringLiteral(" "));
    EXPECT_FALSE(showsPlaceholder());
    // Leaving the field ends the edit, and the unusable text gives way to the stored label.
    clickOutside();
    EXPECT_FALSE(title->hasFocus());
    EXPECT_EQ(title->text(), QStringLiteral("Copy"));
    QTest::mouseClick(title, Qt::LeftButton);
    title->selectAll();
    // The first letter replaces the whole selection, so the title goes from "Copy" to "P" without
    // being empty in between.
    QTest::keyClicks(title, QStringLiteral("Paste"));
    EXPECT_EQ(stored().label, "Paste");
}

TEST_F(ActionInspectorTest, GestureLinksAreStoredTrimmedAndClearedWhenEmptied)
{
    ActionDefinition action = sampleAction("a1", "Copy");
    // A second link that no step edits; it must still be there after the long-press link has been
    // set and cleared.
    action.onSwipeUpActionId = "keep-me";
    open(sampleProfile({action}), 0);
    QLineEdit *longPress = editorOf("gestureLongPress");
    // The stored link is trimmed at each edit, but the field keeps what was typed until it loses
    // the focus.
    typeInto(longPress, QStringLiteral(" next "));
    EXPECT_EQ(stored().onLongPressActionId, std::optional<std::string>("next"));
    EXPECT_EQ(longPress->text(), QStringLiteral(" next ")); // typed spaces stay while focused
    clickOutside();
    EXPECT_EQ(longPress->text(), QStringLiteral("next"));

    QTest::mouseClick(longPress, Qt::LeftButton);
    longPress->selectAll();
    // An emptied link is stored as no link, unlike an emptied title, which stores nothing and
    // keeps the old value.
    QTest::keyClick(longPress, Qt::Key_Delete);
    EXPECT_EQ(stored().onLongPressActionId, std::nullopt);
    EXPECT_EQ(stored().onSwipeUpActionId, std::optional<std::string>("keep-me"));
    EXPECT_EQ(editorOf("gestureSwipeUp")->text(), QStringLiteral("keep-me"));

    // Names and captions are paired by index, so both lists must keep the same order and length.
    const char *names[] = {"gestureDoubleTap", "gestureLongPress", "gestureSwipeUp",
                           "gestureSwipeDown", "gestureSwipeLeft", "gestureSwipeRight"};
    const char *captions[] = {"On Double Tap", "On Long Press", "On Swipe Up",
                              "On Swipe Down", "On Swipe Left", "On Swipe Right"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(find<InspectorField>(QString::fromLatin1(names[i]))->label(), QString::fromLatin1(captions[i]));
}

TEST_F(ActionInspectorTest, AnotherSlotShowsItsValuesInTheSameFields)
{
    ActionDefinition second = sampleAction("a2", "Paste");
    second.onDoubleTapActionId = "twice";
    open(sampleProfile({sampleAction("a1", "Copy"), second}), 0);
    QLineEdit *title = editorOf("inspectorTitle");
    typeInto(title, QStringLiteral("!"));
    // Selecting the other slot: the press ends the edit first, then the rebuild shows slot 2.
    clickOutside();
    selected = 1;
    refresh();
    // The field is reused for the other slot, so it has to drop the first slot's text and caret.
    EXPECT_EQ(editorOf("inspectorTitle"), title);
    EXPECT_EQ(title->text(), QStringLiteral("Paste"));
    EXPECT_EQ(title->cursorPosition(), 5);
    EXPECT_EQ(editorOf("gestureDoubleTap")->text(), QStringLiteral("twice"));
    // The edit stays with the slot it was typed in and does not follow the selection.
    EXPECT_EQ(profile->actions[0].label, "Copy!");
}

TEST_F(ActionInspectorTest, HapticPickThroughThePopup)
{
    open(sampleProfile({sampleAction("a1", "Copy")}), 0);
    auto *dropdown = find<InspectorDropdownField>(QStringLiteral("inspectorHapticPattern"));
    QComboBox *combo = dropdown->comboBox();
    // Fixes the number of patterns, since index 4 is picked below as the last one.
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("none"));
    EXPECT_EQ(combo->itemText(4), QStringLiteral("heavy"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("press"));
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    // The popup may open with a delay, so the test waits up to two seconds before asking for an
    // item's position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    // The popup ignores a release that comes too soon after it opened, by Qt's own clock.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect item = list->visualRect(combo->model()->index(4, 0));
    // `visualRect` is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(stored().hapticPattern, HapticPattern::heavy);
    EXPECT_EQ(combo->currentText(), QStringLiteral("heavy"));
    EXPECT_EQ(chipValue("inspectorChipHaptic"), QStringLiteral("heavy"));
}

TEST_F(ActionInspectorTest, SwatchClickStoresThePresetItself)
{
    open(sampleProfile({sampleAction("a1", "Copy")}), 0);
    AccentSwatchStrip *swatches = namedChild<AccentSwatchStrip>(
        find<AccentPresetRow>(QStringLiteral("accentPresetRow")), QStringLiteral("accentPresetSwatches"));
    EXPECT_EQ(swatches->selectedIndex(), 1); // 0xFF326DFF
    // One widget holds all the swatches, so a swatch is clicked by position within the strip.
    QTest::mouseClick(swatches, Qt::LeftButton, {}, swatches->swatchRect(5).center());
    ASSERT_EQ(changes.size(), 1u);
    // Written as 64 bits because the value with its leading FF, 4286208760, is above the largest
    // signed 32-bit number.
    EXPECT_EQ(stored().accentValue, std::int64_t(0xFF7A5AF8));
    EXPECT_EQ(swatches->selectedIndex(), 5);
}

TEST_F(ActionInspectorTest, EditsInOneTurnBuildOnEachOtherBeforeTheOwnerRefreshes)
{
    // Has to be set before the edits: the owner's refresh is now queued instead of following each
    // change at once.
    deferred = true;
    open(sampleProfile({sampleAction("a1", "Copy")}), 0);
    QLineEdit *title = editorOf("inspectorTitle");
    typeInto(title, QStringLiteral("X"));
    AccentSwatchStrip *swatches = namedChild<AccentSwatchStrip>(
        find<AccentPresetRow>(QStringLiteral("accentPresetRow")), QStringLiteral("accentPresetSwatches"));
    QTest::mouseClick(swatches, Qt::LeftButton, {}, swatches->swatchRect(2).center());
    ASSERT_EQ(changes.size(), 2u);
    // The accent change comes before any refresh, so it must build on the title edit. Built on the
    // action last passed in, it would carry "Copy" and undo the "X".
    EXPECT_EQ(changes[1].second.label, "CopyX");
    EXPECT_EQ(changes[1].second.accentValue, std::int64_t(0xFF19A96B));
    QCoreApplication::processEvents(); // the owner's refresh, queued for the next turn
    EXPECT_EQ(stored().label, "CopyX");
    EXPECT_EQ(title->text(), QStringLiteral("CopyX"));
}

TEST_F(ActionInspectorTest, ClearSlotCallsBackOnceWithTheSlot)
{
    // Opens on slot 1, so that a callback reporting 0 by default would be noticed.
    open(sampleProfile({sampleAction("a1", "Copy"), sampleAction("a2", "Paste")}), 1);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("clearSlotButton")), Qt::LeftButton);
    // Comparing the whole list checks the slot and the number of calls together.
    EXPECT_EQ(clears, std::vector<int>{1});
    // Clearing goes through its own callback and is not also reported as an edit.
    EXPECT_TRUE(changes.empty());
}

} // namespace
} // namespace bruneld::test
