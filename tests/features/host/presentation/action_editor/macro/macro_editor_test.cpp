/*
 * Drives the macro editor inside the inspector with simulated clicks, typing, combo choices and
 * drops, then checks both the texts shown and the tasks stored. Each case opens a profile whose
 * first action carries the payload under test; an edit goes from the widget into the stored
 * profile, from where it is read back. The JSON is mostly compared as dumped text, so the order of
 * keys counts as well as their values. An edit can replace the step cards, so cards are looked up
 * again by number after a change instead of being kept.
 */
#include "domain/json_values.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_selector.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip_parts.h"
#include "features/host/presentation/action_editor/action_reference/reference_selector_parts.h"
#include "features/host/presentation/action_editor/fields/field_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/fields/inspector_summary_chip.h"
#include "features/host/presentation/action_editor/macro/macro_editor.h"
#include "features/host/presentation/action_editor/macro/macro_on_screen.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/view_models/slot_grid.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace bruneld::test {
namespace {

// Works on its own copy, so the action passed in stays enabled.
ActionDefinition disabled(ActionDefinition action)
{
    action.isEnabled = false;
    return action;
}

ActionDefinition macroAction(Json payload = Json::object(), ActionKind kind = ActionKind::macro)
{
    return sampleAction("m1", "Macro").copyWith({.kind = kind, .payload = std::move(payload)});
}

// The helpers find widgets by object name at the moment of the call and hold none of them, so they
// stay usable after the editor has been reopened or its cards rebuilt.
class MacroEditorTest : public InspectorTest
{
protected:
    // The edited macro comes first, at the index passed to open(), and the other actions follow
    // it. Without a second argument there is one enabled action, a2, to link to. A test may call
    // this again to start over with another payload.
    MacroEditor &openMacro(Json payload = Json::object(),
                           std::vector<ActionDefinition> others = {sampleAction("a2", "Paste")})
    {
        std::vector<ActionDefinition> actions{macroAction(std::move(payload))};
        actions.insert(actions.end(), others.begin(), others.end());
        open(sampleProfile(std::move(actions)), 0);
        return *editor();
    }
    MacroEditor *editor() const
    {
        auto *found = find<MacroEditor>(QStringLiteral("macroEditor"));
        EXPECT_NE(found, nullptr);
        return found;
    }
    MacroOnScreen onScreen() const { return MacroOnScreen(editor()); }
    // Reads the stored action, not the widgets. A payload without tasks gives a null value, which
    // dumps as "null" and so cannot be mistaken for an empty list, "[]".
    Json tasks() const
    {
        const Json *found = findKey(stored().payload, "tasks");
        return found ? *found : Json();
    }
    // Steps count from 1, while the stored list counts from 0: card(2) shows tasks().at(1). A
    // number past the last step gives null, which a test can use to show that a card is gone.
    InspectorSectionCard *card(int number) const
    {
        // The cards of removed steps are still around until the event loop deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor()->findChild<InspectorSectionCard *>(QStringLiteral("macroStep%1").arg(number));
    }
    // The key is the one in the step's JSON, and the field's object name adds a prefix: "url" is
    // looked up as "task_url". A missing card or field is recorded as a failure and gives null.
    QLineEdit *stepEditor(int number, const char *key) const
    {
        InspectorSectionCard *step = card(number);
        EXPECT_NE(step, nullptr) << number;
        auto *field =
            step ? step->findChild<InspectorField *>(QStringLiteral("task_") + QString::fromLatin1(key)) : nullptr;
        EXPECT_NE(field, nullptr) << key;
        return field ? field->editor() : nullptr;
    }
    void chooseKind(int number, const QString &kind)
    {
        auto *combo = card(number)->findChild<QComboBox *>(QStringLiteral("taskKind"));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(kind);
        ASSERT_GE(index, 0);
        // Setting the index in code does not emit activated(), which Qt keeps for choices by the
        // user, so it is emitted by hand. It also reaches the editor when the index stays the
        // same, as when a user picks the current kind again.
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    void typeInto(QLineEdit *editor, const QString &text)
    {
        ASSERT_NE(editor, nullptr);
        // The click gives the field focus, and selecting everything makes the first key replace
        // the old text. For an empty text there is no key to type, so Backspace deletes the
        // selection instead.
        QTest::mouseClick(editor, Qt::LeftButton);
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
    }
    // Sends enter, move and drop straight to the target, without a system drag. The drop is sent
    // even when the enter was refused, so a target that must ignore the data has to do so at the
    // drop as well. The data stays with the caller.
    static void drop(QWidget *target, const QMimeData &data, bool *entered = nullptr)
    {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (entered)
            *entered = enter.isAccepted();
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
};

TEST_F(MacroEditorTest, NoTasksShowsTheEmptyBoxAndAddTaskStoresAHotkeyStep)
{
    // A payload without tasks and one whose tasks are not a list must both behave as an empty
    // list, and the first added step must replace the unusable value.
    for (const Json &payload : {Json::object(), Json{{"tasks", "not a list"}}}) {
        SCOPED_TRACE(payload.dump());
        openMacro(payload);
        EXPECT_FALSE(onScreen().emptyState()->isHidden());
        EXPECT_EQ(chipCaption(onScreen().stepCount())->text(), QStringLiteral("Steps"));
        EXPECT_EQ(chipValue(onScreen().stepCount())->text(), QStringLiteral("0"));
        EXPECT_EQ(sectionTitle(onScreen().sequenceCard())->text(), QStringLiteral("Task Sequence"));
        EXPECT_TRUE(onScreen().stepCards().empty());
        QTest::mouseClick(onScreen().addTaskButton(), Qt::LeftButton);
        // The new step is stored at once with an empty value, before anything is typed.
        EXPECT_EQ(tasks().dump(), R"([{"kind":"keystroke","value":""}])");
        EXPECT_TRUE(onScreen().emptyState()->isHidden());
        EXPECT_EQ(chipValue(onScreen().stepCount())->text(), QStringLiteral("1"));
        EXPECT_EQ(sectionTitle(card(1))->text(), QStringLiteral("Step 1: Hotkey"));
    }
}

TEST_F(MacroEditorTest, AStepWithoutKindOrNoObjectShowsAsAHotkeyStep)
{
    // The first step lacks a kind and the second is a bare number; neither may be dropped, as that
    // would shift the numbers of the steps after it.
    openMacro({{"tasks", Json::parse(R"([{"value":"ctrl+c"}, 5])")}});
    EXPECT_EQ(sectionTitle(card(1))->text(), QStringLiteral("Step 1: Hotkey"));
    EXPECT_EQ(sectionSubtitle(card(1))->text(), QStringLiteral("Send ctrl+c to the active app."));
    EXPECT_EQ(sectionTitle(card(2))->text(), QStringLiteral("Step 2: Hotkey"));
    EXPECT_EQ(stepEditor(1, "value")->text(), QStringLiteral("ctrl+c"));
    EXPECT_EQ(stepEditor(2, "value")->text(), QString());
    typeInto(stepEditor(2, "value"), QStringLiteral("x"));
    // Typing turns the number 5 into an object that holds just the typed value. No kind is added
    // to it, and the first step stays as it was.
    EXPECT_EQ(tasks().dump(), R"([{"value":"ctrl+c"},{"value":"x"}])");
}

TEST_F(MacroEditorTest, ChoosingAKindReplacesTheStepEvenTheSameKind)
{
    openMacro({{"tasks", Json::parse(R"([{"kind":"keystroke","value":"ctrl+c"}])")}});
    // Choosing the kind the step already has still resets it, so "ctrl+c" is lost and the default
    // empty value is stored.
    chooseKind(1, QStringLiteral("keystroke"));
    EXPECT_EQ(tasks().dump(), R"([{"kind":"keystroke","value":""}])");
    // The step is replaced, not merged: the hotkey's value key is gone and the timer's own keys
    // are there with their defaults.
    chooseKind(1, QStringLiteral("timer"));
    EXPECT_EQ(tasks().dump(),
              R"([{"kind":"timer","duration":60,"label":"","resetMode":"auto","completionActionId":""}])");
    EXPECT_EQ(sectionTitle(card(1))->text(), QStringLiteral("Step 1: Timer"));
    EXPECT_EQ(sectionSubtitle(card(1))->text(), QStringLiteral("Wait for 60 seconds, then continue."));
    EXPECT_NE(card(1)->findChild<ActionReferenceSelector *>(QStringLiteral("task_completionActionId")), nullptr);
    chooseKind(1, QStringLiteral("profileSwitch"));
    EXPECT_EQ(tasks().dump(), R"([{"kind":"profileSwitch","value":"p1"}])");
}

TEST_F(MacroEditorTest, IntegerFieldsStoreIntegersWithTheirFallbackAndOnlyTheAmountClamped)
{
    // Text that is no number gives the field's fallback: 1 for the amount, 60 for the duration and
    // 5 for the interval. Only the amount is limited, to 1 through 500, so 0 becomes 1 and 9999
    // becomes 500, while a duration of -5 is kept. A hexadecimal entry is read too: "0x10" gives
    // 16.
    const struct
    {
        const char *step;
        const char *key;
        const char *typed;
        Json expected;
    } rows[] = {
        {R"({"kind":"mouse","operation":"moveUp"})", "amount", "0", 1},
        {R"({"kind":"mouse","operation":"moveUp"})", "amount", "9999", 500},
        {R"({"kind":"mouse","operation":"scrollDown"})", "amount", "abc", 1},
        {R"({"kind":"mouse","operation":"scrollDown"})", "amount", "0x10", 16},
        {R"({"kind":"timer"})", "duration", "abc", 60},
        {R"({"kind":"timer"})", "duration", "-5", -5},
        {R"({"kind":"periodic"})", "interval", "", 5},
        {R"({"kind":"periodic"})", "interval", "90", 90},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.step) + " " + row.typed);
        openMacro({{"tasks", Json::array({Json::parse(row.step)})}});
        typeInto(stepEditor(1, row.key), QString::fromLatin1(row.typed));
        const Json written = tasks().at(0).at(row.key);
        // The type is checked on its own because the JSON library treats 60 and 60.0 as equal, so
        // the comparison below would let a floating-point value through.
        EXPECT_TRUE(written.is_number_integer());
        EXPECT_EQ(written, row.expected);
    }
}

TEST_F(MacroEditorTest, MouseAmountFollowsTheShownOperation)
{
    openMacro({{"tasks", Json::parse(R"([{"kind":"mouse","operation":"leftClick","amount":7}])")}});
    // A click has no amount to show, but the stored 7 must survive while its field is absent, so
    // that it returns once a move is chosen.
    EXPECT_EQ(card(1)->findChild<InspectorField *>(QStringLiteral("task_amount")), nullptr);
    auto *operation = card(1)->findChild<QComboBox *>();
    ASSERT_NE(operation, nullptr);
    auto *combo = card(1)->findChild<InspectorDropdownField *>(QStringLiteral("task_operation"))->comboBox();
    ASSERT_EQ(combo->count(), 32);
    const int index = combo->findData(QStringLiteral("moveLeft"));
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    EXPECT_EQ(tasks().dump(), R"([{"kind":"mouse","operation":"moveLeft","amount":7}])");
    // Looked up after the change of operation, since the field did not exist before it.
    QLineEdit *amount = stepEditor(1, "amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), QStringLiteral("7"));
    EXPECT_EQ(card(1)->findChild<InspectorField *>(QStringLiteral("task_amount"))->findChild<QLabel *>()->text(),
              QStringLiteral("Move Amount (px)"));
}

TEST_F(MacroEditorTest, ClearingKeyCombinationRemovesValueAndLegacyKeys)
{
    // The step holds its combination twice, as value and as the older keys list. Clearing the
    // field has to remove both, or the step would still carry ctrl and c.
    openMacro({{"tasks", Json::parse(R"([{"kind":"keystroke","value":"ctrl+c","keys":["ctrl","c"]}])")}});
    typeInto(stepEditor(1, "value"), QString());
    EXPECT_EQ(tasks().dump(), R"([{"kind":"keystroke"}])");
}

TEST_F(MacroEditorTest, AKindOutsideTheListShowsItsOwnNameAndTheHotkeyField)
{
    // An unknown kind is shown under its stored name, with the look and the value field of a
    // hotkey step. The combo has no entry for it and stays at -1, so it does not claim a kind the
    // step does not have.
    openMacro({{"tasks", Json::parse(R"([{"kind":"sensorAction","value":"shake"}])")}});
    InspectorSectionCard *step = card(1);
    EXPECT_EQ(sectionTitle(step)->text(), QStringLiteral("Step 1: sensorAction"));
    EXPECT_EQ(step->accent().rgba(), 0xFF00A7A0u);
    EXPECT_EQ(sectionIcon(step)->ligature(), "keyboard");
    EXPECT_EQ(sectionIcon(step)->style(), MaterialIconStyle::outlined);
    EXPECT_EQ(step->findChild<QComboBox *>(QStringLiteral("taskKind"))->currentIndex(), -1);
    EXPECT_EQ(stepEditor(1, "value")->text(), QStringLiteral("shake"));
}

TEST_F(MacroEditorTest, ALongTextShowsCutInsideTheQuotes)
{
    // "Hello", the line feed and 35 x make 5 + 1 + 35 = 41 units. The summary shows the line feed
    // as a space and keeps 6 + 33 = 39 units before the three dots, so two x are dropped and the
    // closing quote still follows.
    const std::string text = "Hello\n" + std::string(35, 'x'); // 41 units, a line feed among them
    openMacro({{"tasks", Json::array({Json{{"kind", "text"}, {"text", text}}})}});
    EXPECT_EQ(sectionSubtitle(card(1))->text(), QStringLiteral("Types \"Hello ") + QString(33, QLatin1Char('x'))
                                                    + QStringLiteral("...\" into the active app."));
}

TEST_F(MacroEditorTest, DeletingTheSecondOfThreeRenumbersTheThird)
{
    openMacro({{"tasks", Json::parse(R"([{"kind":"text","text":"one"},{"kind":"text","text":"two"},
                                         {"kind":"shell","command":"three"}])")}});
    auto *remove = card(2)->findChild<QToolButton *>(QStringLiteral("taskDelete"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Delete Step"));
    // The click removes the card that holds this button, so neither the button nor its card may be
    // used afterwards; the checks below look the cards up again.
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(tasks().dump(), R"([{"kind":"text","text":"one"},{"kind":"shell","command":"three"}])");
    EXPECT_EQ(onScreen().stepCards().size(), 2u);
    EXPECT_EQ(sectionTitle(card(2))->text(), QStringLiteral("Step 2: Run Command"));
    EXPECT_EQ(sectionSubtitle(card(2))->text(), QStringLiteral("Runs \"three\"."));
    // The old third card has become number 2, and nothing may still answer to number 3.
    EXPECT_EQ(card(3), nullptr);
}

TEST_F(MacroEditorTest, ADroppedChipAndDoubleClicksAppendLinkedSteps)
{
    openMacro({{"tasks", Json::parse(R"([{"kind":"keystroke","value":"ctrl+c"}])")}},
              {sampleAction("a2", "Paste"), sampleAction("a3", "Cut")});
    EXPECT_FALSE(onScreen().shortcutsCard()->isHidden());
    EXPECT_EQ(sectionTitle(onScreen().shortcutsCard())->text(), QStringLiteral("Action Shortcuts"));
    ASSERT_EQ(onScreen().chips().size(), 2u);
    EXPECT_EQ(ActionReferenceShortcutChipParts::action(*onScreen().chips()[0]).id, "a2");

    ActionReferenceShortcutChip *chip = onScreen().chips()[1];
    bool entered = false;
    bool highlighted = false;
    // This handler takes the place of the drag and plays the enter and the drop itself, while the
    // mouse move that started it is still being handled. It takes ownership of the data, which
    // must live until the drop has been delivered.
    chip->setStartDrag([&](QWidget *, QMimeData *data, const QPixmap &, QPoint) {
        std::unique_ptr<QMimeData> owned(data);
        QWidget *zone = onScreen().dropZone();
        const QPoint at = zone->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        entered = enter.isAccepted();
        // The highlight has to be read between the enter and the drop, because the drop turns it
        // off again.
        highlighted = onScreen().dropZoneLit();
        EXPECT_EQ(onScreen().dropZoneText(), QStringLiteral("Release to append this action to the sequence."));
        QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &dropped);
        EXPECT_FALSE(onScreen().dropZoneLit());
    });
    QTest::mousePress(chip, Qt::LeftButton, {}, QPoint(8, 8));
    // The drag starts from movement with the button held: 32 pixels to the right of the press is
    // well past the distance at which Qt counts a move as a drag.
    QTest::mouseMove(chip, QPoint(40, 10));
    QTest::mouseMove(chip, QPoint(60, 12));
    QTest::mouseRelease(chip, Qt::LeftButton, {}, QPoint(60, 12));
    // Both flags began as false, so these checks also fail if the handler was never called.
    EXPECT_TRUE(entered);
    EXPECT_TRUE(highlighted);
    EXPECT_EQ(tasks().dump(), R"([{"kind":"keystroke","value":"ctrl+c"},{"kind":"actionRef","actionId":"a3"}])");
    EXPECT_EQ(sectionTitle(card(2))->text(), QStringLiteral("Step 2: Linked Action"));
    EXPECT_EQ(sectionSubtitle(card(2))->text(), QStringLiteral("Reuse \"Cut\" as one step in this macro."));

    // The same chip is double-clicked twice on purpose: a linked action may appear more than once.
    // Two steps plus two equal new ones make four. The chip is fetched again for the second click,
    // as the first may have rebuilt the row.
    QTest::mouseDClick(onScreen().chips()[0], Qt::LeftButton);
    QTest::mouseDClick(onScreen().chips()[0], Qt::LeftButton);
    EXPECT_EQ(tasks().size(), 4u);
    EXPECT_EQ(tasks().at(2), tasks().at(3));
    EXPECT_EQ(tasks().at(3).dump(), R"({"kind":"actionRef","actionId":"a2"})");
    EXPECT_EQ(chipValue(onScreen().stepCount())->text(), QStringLiteral("4"));
}

TEST_F(MacroEditorTest, ADisabledActionIsRefusedByTheDropZone)
{
    openMacro();
    // The profile's own a2 is enabled and only the dragged copy is disabled, so the refusal has to
    // come from what the drag carries.
    std::unique_ptr<QMimeData> off(actionReferenceMimeData(disabled(sampleAction("a2", "Paste"))));
    // Starts as true, so that false afterwards can only come from the refused enter event.
    bool entered = true;
    drop(onScreen().dropZone(), *off, &entered);
    EXPECT_FALSE(entered);
    EXPECT_FALSE(onScreen().dropZoneLit());
    auto *animation = onScreen().dropZone()->findChild<QVariantAnimation *>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 180);
    EXPECT_EQ(onScreen().dropZoneText(),
              QStringLiteral("Drop existing deck actions here to add them as linked steps."));
    // The drop was delivered in spite of the refusal, and still nothing may have been stored.
    EXPECT_TRUE(changes.empty());
    // The library's and the grid's drags are not for this target either.
    QMimeData other;
    // Plain text that happens to match an existing action's id is not an action reference and must
    // be refused like any other foreign data.
    other.setText(QStringLiteral("a2"));
    drop(onScreen().dropZone(), other, &entered);
    EXPECT_FALSE(entered);
    EXPECT_TRUE(changes.empty());
}

TEST_F(MacroEditorTest, WithoutReusableActionsThereIsNoShortcutCardAndLinkedStepsOfferOnlyNone)
{
    // Neither a disabled action nor an empty slot can be linked to, so the selector is left with a
    // single entry, the one for no action.
    openMacro({{"tasks", Json::parse(R"([{"kind":"actionRef","actionId":"a2"}])")}},
              {disabled(sampleAction("a2", "Paste")), buildEmptyActionSlot(2)});
    EXPECT_TRUE(onScreen().shortcutsCard()->isHidden());
    auto *selector = card(1)->findChild<ActionReferenceSelector *>(QStringLiteral("task_actionId"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(referenceLabelOf(selector), QStringLiteral("Linked Action"));
    EXPECT_EQ(referenceComboOf(selector)->count(), 1);
    EXPECT_EQ(referenceComboOf(selector)->itemText(0), QStringLiteral("Choose an existing action"));
    EXPECT_FALSE(referenceEmptyNoteOf(selector)->isHidden());
    // The stored id stays and the summary falls back.
    EXPECT_EQ(sectionSubtitle(card(1))->text(),
              QStringLiteral("Call another existing deck action from within this macro."));
    // Opening and showing the step must not write anything, so a link to an action that is
    // disabled for now is not lost.
    EXPECT_EQ(tasks().dump(), R"([{"kind":"actionRef","actionId":"a2"}])");
}

TEST_F(MacroEditorTest, RandomActionShowsItsNoteAboveTheSameEditorInJapanese)
{
    // The language is set before the inspector opens, so its texts are built in Japanese from the
    // start.
    settings.setLanguage(AppLanguage::japanese);
    open(sampleProfile(
             {macroAction({{"tasks", Json::parse(R"([{"kind":"volume","value":"mute"}])")}}, ActionKind::randomAction),
              sampleAction("a2", "Paste")}),
         0);
    // The note is searched for among the texts of all labels in the inspector, so the check does
    // not depend on where it stands. It is expected in English here, as is the kind "Volume"
    // within the Japanese step title.
    QStringList notes;
    for (QLabel *label : inspector->findChildren<QLabel *>())
        notes << label->text();
    EXPECT_TRUE(notes.contains(QStringLiteral("One task is chosen at random each time you press this key.")));
    EXPECT_EQ(sectionTitle(onScreen().sequenceCard())->text(), QStringLiteral("タスクシーケンス"));
    EXPECT_EQ(sectionTitle(card(1))->text(), QStringLiteral("ステップ 1: Volume"));
    EXPECT_EQ(sectionSubtitle(card(1))->text(), QStringLiteral("システムミュートを切り替えます。"));
    EXPECT_EQ(onScreen().addTaskButton()->text(), QStringLiteral("タスクを追加"));
}

TEST_F(MacroEditorTest, TypingKeepsTheFieldWhileEachKeystrokeIsStored)
{
    deferred = true;
    openMacro({{"tasks", Json::parse(R"([{"kind":"text","text":""},{"kind":"webAccess"}])")}});
    QLineEdit *url = stepEditor(2, "url");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->text(), QStringLiteral("https://"));
    QTest::mouseClick(url, Qt::LeftButton);
    url->end(false);
    QTest::keyClicks(url, QStringLiteral("a.example "));
    // Lets updates still waiting in the event loop run, since a rebuild of the cards might only
    // happen there.
    QCoreApplication::processEvents();
    // The very same widget must still be there. A new field after a keystroke would take the focus
    // and cursor away from the user in the middle of a word.
    EXPECT_EQ(stepEditor(2, "url"), url);
    EXPECT_TRUE(url->hasFocus());
    EXPECT_EQ(url->text(), QStringLiteral("https://a.example "));
    // The space at the end stays in the field but is trimmed from the stored url. Writing the
    // trimmed text back into the field would make it impossible to type a space between two words.
    EXPECT_EQ(tasks().at(1).dump(), R"({"kind":"webAccess","url":"https://a.example"})");
    EXPECT_EQ(sectionSubtitle(card(2))->text(), QStringLiteral("Open https://a.example in the browser."));
}

} // namespace
} // namespace bruneld::test
