// The key-logic editor as the Profiles tab hosts it, over the seed host state: surface switches,
// number fields, the tap-to-click switch and the quick presets with their confirmation, down to
// the host running what a preset made.

#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_selector.h"
#include "features/host/presentation/action_editor/action_reference/reference_selector_parts.h"
#include "features/host/presentation/action_editor/fields/field_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_switch_row.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block_parts.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_chip.h"
#include "shared/runtime/log.h"
#include "state/engine/action_engine.h"

#include "features/host/presentation/open_cards.h"
#include "features/host/presentation/profiles/profiles_fixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <memory>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// The id "k" is fixed because the last test runs the tile by it.
ActionDefinition keyLogic(Json payload)
{
    return ActionDefinition{
        .id = "k", .label = "Knob", .kind = ActionKind::keyLogic, .iconCodePoint = 0xE8B8, .payload = payload};
}

// Each test edits the tile in slot 0 through the inspector and then checks the profile the host
// holds. Edits travel from widget to host and back to the inspector, so the helpers that edit end
// in catchUp(), and a test that skips it does so on purpose.
class KeyLogicEditorTest : public ProfilesTabTest
{
protected:
    // A 3×5 deck with the key-logic tile in slot 0, opened in the Profiles tab with it selected.
    void openWith(Json payload, int length = 15)
    {
        // Slot 4 holds "b", the action the references point to. The default length of 15 fills
        // exactly one 3×5 page, so whatever a preset appends starts at slot 15.
        useProfiles({profile("p1", 3, 5, {{0, keyLogic(std::move(payload))}, {4, action("b", "Paste")}}, length)});
        openTab();
        click(tile(0));
        timers.advance(300ms);
        settleEvents();
        ASSERT_EQ(paneKey(), QStringLiteral("settings"));
    }
    // The host's copy of slot 0 replaced by a key-logic action of that payload.
    void replaceWith(Json payload)
    {
        // Goes through the host and past the editor, keeping the rest of the profile, so a test
        // can start again from a known payload without reopening the tab.
        Profile current = stored("p1");
        current.actions[0] = keyLogic(std::move(payload));
        runTask(host->updateProfile(current));
        catchUp();
    }
    // Reads the host's profile and not the widgets, so a check on it proves that the edit was
    // stored.
    Json storedPayload() const { return stored("p1").actions[0].payload; }
    // The host tells its views once the save is done: wait until the inspector shows what the host
    // holds, so the next edit builds on it.
    void catchUp()
    {
        settleEvents();
        // Compares the whole profile. Without this wait the next edit could start from the old
        // inputs and write back what was just replaced.
        EXPECT_TRUE(waitUntil([this] { return inspector()->inputs().profile == stored("p1"); }, 3000));
    }

    template <typename T>
    T *control(const char *key) const
    {
        // Payload controls are named after the key they edit, so the same key serves to find the
        // widget and to read the stored value.
        return inspector()->findChild<T *>(QStringLiteral("payload_") + QString::fromLatin1(key));
    }
    QLineEdit *editorOf(const char *key) const
    {
        auto *field = control<InspectorField>(key);
        // An ASSERT cannot be used in a function that returns a value, so a missing field is
        // recorded here and the null goes to the caller to check.
        EXPECT_NE(field, nullptr) << key;
        return field ? field->editor() : nullptr;
    }
    void chooseSurface(const char *surface)
    {
        auto *dropdown = control<InspectorDropdownField>("controlSurface");
        ASSERT_NE(dropdown, nullptr);
        QComboBox *combo = dropdown->comboBox();
        const int index = combo->findData(QString::fromLatin1(surface));
        ASSERT_GE(index, 0) << surface;
        combo->setCurrentIndex(index);
        // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the signal
        // is raised by hand to make the editor take the choice.
        Q_EMIT combo->activated(index);
        catchUp();
    }
    ActionReferenceSelector *selector(const QString &name) const
    {
        auto *found = inspector()->findChild<ActionReferenceSelector *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void pickReference(ActionReferenceSelector *target, const QString &id)
    {
        ASSERT_NE(target, nullptr);
        QComboBox *combo = referenceComboOf(target);
        // An empty id finds the "none" item, which is how a test removes a reference.
        const int index = combo->findData(id);
        ASSERT_GE(index, 0) << id.toStdString();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        catchUp();
    }
    std::vector<QString> selectorLabels() const
    {
        std::vector<QString> labels;
        for (auto *shown : inspector()->findChildren<ActionReferenceSelector *>())
            if (shown->isVisible())
                labels.push_back(referenceLabelOf(shown));
        return labels;
    }
    void typeInto(const char *key, const QString &text)
    {
        QLineEdit *editor = editorOf(key);
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor, Qt::LeftButton);
        ASSERT_TRUE(editor->hasFocus());
        // Selects the old text so that typing replaces it. With empty text keyClicks would send
        // nothing, hence the Backspace that deletes the selection.
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
        catchUp();
    }

    // Focus to the title field, as a user moving on.
    void leaveField()
    {
        // While a number field has the focus it keeps the text as typed; only after it loses the
        // focus does it show the value as read back, which the number tests look at.
        auto *title = inspector()->findChild<InspectorField *>(QStringLiteral("inspectorTitle"));
        ASSERT_NE(title, nullptr);
        QTest::mouseClick(title->editor(), Qt::LeftButton);
        settleEvents();
    }

    KeyLogicPresetChip *chip(const char *preset) const
    {
        return inspector()->findChild<KeyLogicPresetChip *>(QStringLiteral("keyLogicPreset_")
                                                            + QString::fromLatin1(preset));
    }
    std::vector<QString> chipLabels() const
    {
        std::vector<QString> labels;
        // Surfaces without presets give an empty list instead of a failure, which the button
        // surface relies on.
        if (auto *block = inspector()->findChild<KeyLogicPresetBlock *>(QStringLiteral("keyLogicPresets")))
            for (KeyLogicPresetChip *shown : KeyLogicPresetBlockParts::chips(*block))
                labels.push_back(shown->text());
        return labels;
    }
    ModalCard *presetCard() const
    {
        // Returns null when no confirmation is open, so waits can poll it until the card has gone.
        for (ModalCard *card : openCards(window.get()))
            if (card->objectName() == QStringLiteral("keyLogicPresetCard"))
                return card;
        return nullptr;
    }
    // Presses the chip and answers its confirmation with "適用".
    void applyPreset(const char *preset)
    {
        pressChip(preset);
        ModalCard *card = presetCard();
        // Leaves this helper if pressing the chip opened no card; nothing has been written by
        // then, since the chip only asks.
        ASSERT_NE(card, nullptr);
        click(card->findChild<QPushButton *>(QStringLiteral("keyLogicPresetApply")));
        catchUp();
    }
    void pressChip(const char *preset)
    {
        KeyLogicPresetChip *pressed = chip(preset);
        ASSERT_NE(pressed, nullptr) << preset;
        click(pressed);
        settleEvents();
    }
};

TEST_F(KeyLogicEditorTest, SurfaceSwitchesRewriteThePayload)
{
    openWith({{"controlSurface", "wheel"},
              {"clockwiseActionId", "b"},
              {"stepThreshold", 30},
              {"useCase", "volume"},
              {"tapActionId", "b"}});
    EXPECT_EQ(control<InspectorDropdownField>("controlSurface")->comboBox()->currentText(), QStringLiteral("Wheel"));
    chooseSurface("stick3d");
    // The switch drops the wheel's own keys (clockwiseActionId, stepThreshold), keeps useCase and
    // the tap action, and adds the stick's defaults. Comparing the dump also checks the order of
    // the keys and the form of the numbers.
    EXPECT_EQ(storedPayload().dump(), R"({"controlSurface":"stick3d","useCase":"volume","tapActionId":"b",)"
                                      R"("deadZone":0.26,"repeatMs":160,"rowSpan":2,"columnSpan":2})");
    EXPECT_EQ(editorOf("deadZone")->text(), QStringLiteral("0.26"));
    EXPECT_EQ(editorOf("repeatMs")->text(), QStringLiteral("160"));

    replaceWith({{"controlSurface", "trackpad"},
                 {"useCase", "magicTrackpad"},
                 {"tapToClick", true},
                 {"gestureThreshold", 34.0},
                 {"backActionId", "b"},
                 {"rowSpan", 2},
                 {"columnSpan", 3}});
    chooseSurface("button");
    // A button has no settings beyond its size, so everything else goes. The spans were already
    // there and stay 2 by 3.
    EXPECT_EQ(storedPayload().dump(), R"({"controlSurface":"button","rowSpan":2,"columnSpan":3})");

    replaceWith({{"controlSurface", "wheel"}, {"useCase", "zoom"}});
    chooseSurface("trackpad");
    // The use case "zoom" survives the move from wheel to trackpad, while the trackpad's missing
    // settings and spans are filled with their defaults.
    EXPECT_EQ(storedPayload().dump(), R"({"controlSurface":"trackpad","useCase":"zoom","tapToClick":true,)"
                                      R"("clickPressure":0.66,"gestureThreshold":34,"rowSpan":2,"columnSpan":2})");

    // With only one span given, the switch keeps the 3 rows and fills in the missing columns with
    // 2.
    replaceWith({{"controlSurface", "button"}, {"rowSpan", 3}});
    chooseSurface("wheel");
    EXPECT_EQ(stored("p1").actions[0].rowSpan(), 3);
    EXPECT_EQ(stored("p1").actions[0].columnSpan(), 2);
    EXPECT_EQ(editorOf("stepThreshold")->text(), QStringLiteral("18"));
}

TEST_F(KeyLogicEditorTest, SelectorsOfEachSurfaceWriteTheirKeys)
{
    openWith({{"controlSurface", "button"}});
    EXPECT_EQ(selectorLabels(), (std::vector<QString>{QStringLiteral("Tap Action")}));
    chooseSurface("wheel");
    EXPECT_EQ(selectorLabels(), (std::vector<QString>{QStringLiteral("Tap Action"), QStringLiteral("Clockwise Action"),
                                                      QStringLiteral("Counter-Clockwise Action")}));
    ActionReferenceSelector *clockwise = selector(QStringLiteral("payload_clockwiseActionId"));
    ASSERT_NE(clockwise, nullptr);
    // Item 0 is the choice of no action; its text tells when the chosen action would run.
    EXPECT_EQ(referenceComboOf(clockwise)->itemText(0), QStringLiteral("Run when rotated clockwise"));
    pickReference(clockwise, QStringLiteral("b"));
    EXPECT_EQ(storedPayload()["clockwiseActionId"], "b");
    // Picking the empty item must remove the key altogether, not store an empty id. The selector
    // is looked up again, so the test does not depend on it surviving the refresh.
    pickReference(selector(QStringLiteral("payload_clockwiseActionId")), QString());
    EXPECT_FALSE(storedPayload().contains("clockwiseActionId"));

    chooseSurface("stick3d");
    EXPECT_EQ(selectorLabels().size(), 9u);
    // A reference chip dropped on a direction writes its id at once.
    {
        QWidget *box = referenceDropBoxOf(selector(QStringLiteral("payload_upLeftActionId")));
        // Drag events do not own their data, so the pointer must outlive both of them; the block
        // ends after the drop has been handled.
        std::unique_ptr<QMimeData> data(actionReferenceMimeData(stored("p1").actions[4]));
        const QPoint at = box->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        // A widget that refuses the enter event gets no drop in a real drag, so sending the drop
        // on its own would prove too little.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        catchUp();
        EXPECT_EQ(storedPayload()["upLeftActionId"], "b");
    }
    chooseSurface("trackpad");
    const std::vector<QString> labels = selectorLabels();
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(labels[1], QStringLiteral("Tap Click"));
    EXPECT_EQ(labels[23], QStringLiteral("App Switch"));
    // Key and label point opposite ways: the action for the desktop on the right belongs to a
    // swipe to the left.
    EXPECT_EQ(referenceLabelOf(selector(QStringLiteral("payload_desktopRightActionId"))),
              QStringLiteral("Three-Finger Swipe Left"));

    // "Tap Action" and "Tap Click" are one key: either changes both.
    pickReference(selector(QStringLiteral("payload_tapActionId_tapClick")), QStringLiteral("b"));
    EXPECT_EQ(storedPayload()["tapActionId"], "b");
    // The edit was made in the other selector, whose object name carries a suffix only to tell the
    // two apart; both must follow the one stored key.
    EXPECT_EQ(referenceComboOf(selector(QStringLiteral("payload_tapActionId")))->currentData().toString(),
              QStringLiteral("b"));
    // The trackpad preset clears the tap route: both show their none item.
    applyPreset("magicTrackpad");
    EXPECT_FALSE(storedPayload().contains("tapActionId"));
    for (const QString &name :
         {QStringLiteral("payload_tapActionId"), QStringLiteral("payload_tapActionId_tapClick")}) {
        QComboBox *combo = referenceComboOf(selector(name));
        EXPECT_EQ(combo->currentIndex(), 0) << name.toStdString();
    }
    // Both selectors are back on item 0, yet each keeps its own wording for it.
    EXPECT_EQ(referenceComboOf(selector(QStringLiteral("payload_tapActionId")))->currentText(),
              QStringLiteral("Run on tap"));
    EXPECT_EQ(referenceComboOf(selector(QStringLiteral("payload_tapActionId_tapClick")))->currentText(),
              QStringLiteral("Run on tap click"));
}

TEST_F(KeyLogicEditorTest, NumberFieldsStoreWhatIsTypedAndShowTheReadBack)
{
    // Starts away from the default of 0.26, so finding 0.26 after the bad text shows that it was
    // written and not merely left in place.
    openWith({{"controlSurface", "stick3d"}, {"deadZone", 0.4}});
    typeInto("deadZone", QStringLiteral("abc"));
    EXPECT_EQ(storedPayload()["deadZone"].dump(), "0.26");
    typeInto("deadZone", QString());
    EXPECT_EQ(storedPayload()["deadZone"].dump(), "0.26") << "an emptied field writes the default";
    // The limit applies when the value is read, not when it is stored: the payload keeps 5000, and
    // the field shows 1000 once the focus has left it.
    typeInto("repeatMs", QStringLiteral("5000"));
    EXPECT_EQ(storedPayload()["repeatMs"].dump(), "5000") << "an integer, not clamped";
    EXPECT_EQ(editorOf("repeatMs")->text(), QStringLiteral("5000"));
    leaveField();
    EXPECT_EQ(editorOf("repeatMs")->text(), QStringLiteral("1000"));

    replaceWith({{"controlSurface", "trackpad"}});
    typeInto("gestureThreshold", QStringLiteral("200"));
    // This key is stored as a real even for whole numbers, hence "200.0", whereas repeatMs above
    // is stored as an integer.
    EXPECT_EQ(storedPayload()["gestureThreshold"].dump(), "200.0");
    EXPECT_EQ(editorOf("gestureThreshold")->text(), QStringLiteral("200")) << "kept while focused";
    leaveField();
    // Read back, the threshold is capped at 96, though the payload still holds what was typed.
    EXPECT_EQ(editorOf("gestureThreshold")->text(), QStringLiteral("96"));
    typeInto("clickPressure", QStringLiteral("0.5"));
    EXPECT_EQ(storedPayload()["clickPressure"].dump(), "0.5");

    replaceWith({{"controlSurface", "wheel"}});
    typeInto("stepThreshold", QStringLiteral("7.6"));
    EXPECT_EQ(storedPayload()["stepThreshold"].dump(), "7.6");
    leaveField();
    // The step is stored as typed but read back rounded to a whole number, so 7.6 shows as 8.
    EXPECT_EQ(editorOf("stepThreshold")->text(), QStringLiteral("8"));
}

TEST_F(KeyLogicEditorTest, TapToClickSwitchWritesTheBoolean)
{
    openWith({{"controlSurface", "trackpad"}});
    auto *row = control<InspectorSwitchRow>("tapToClick");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(rowSwitch(row)->isChecked()) << "on while absent";
    // Showing the switch must not write anything: the key stays absent until the user flips it.
    EXPECT_FALSE(storedPayload().contains("tapToClick"));
    click(rowSwitch(row));
    catchUp();
    // Turning it off has to store an explicit false, because an absent key reads as on.
    EXPECT_EQ(storedPayload()["tapToClick"], false);
    EXPECT_FALSE(rowSwitch(control<InspectorSwitchRow>("tapToClick"))->isChecked());
    // A click on the row's text flips it as well.
    auto *again = control<InspectorSwitchRow>("tapToClick");
    // Eight pixels from the left edge and halfway down lies on the text, so the row and not the
    // switch takes the click.
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(8, again->height() / 2));
    catchUp();
    EXPECT_EQ(storedPayload()["tapToClick"], true);
    EXPECT_TRUE(rowSwitch(control<InspectorSwitchRow>("tapToClick"))->isChecked());
}

TEST_F(KeyLogicEditorTest, ChipsFollowTheSurfaceInTheUsersLanguage)
{
    openWith({{"controlSurface", "button"}});
    // A button has no presets, so no chip may appear until the surface changes.
    EXPECT_TRUE(chipLabels().empty());
    chooseSurface("wheel");
    EXPECT_EQ(chipLabels(), (std::vector<QString>{QStringLiteral("🔊 Volume"), QStringLiteral("🔍 Zoom"),
                                                  QStringLiteral("🖌 Brush Size"), QStringLiteral("↕ Scroll"),
                                                  QStringLiteral("🔄 Layer Rotation")}));
    chooseSurface("stick3d");
    EXPECT_EQ(chipLabels(), (std::vector<QString>{QStringLiteral("⬆ Arrow Keys"), QStringLiteral("WASD Movement"),
                                                  QStringLiteral("Mouse Control")}));
    chooseSurface("trackpad");
    EXPECT_EQ(chipLabels(), (std::vector<QString>{QStringLiteral("Magic Trackpad")}));
    auto *heading = inspector()->findChild<QLabel *>(QStringLiteral("keyLogicPresetHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Quick Setup"));

    // Changes the language while the tab is open: the chips and the heading must follow without
    // the tile being opened again.
    settings.setLanguage(AppLanguage::japanese);
    catchUp();
    chooseSurface("wheel");
    EXPECT_EQ(chipLabels(), (std::vector<QString>{QStringLiteral("🔊 音量"), QStringLiteral("🔍 ズーム"),
                                                  QStringLiteral("🖌 ブラシサイズ"),
                                                  QStringLiteral("↕ スクロール"), QStringLiteral("🔄 レイヤー回転")}));
    // Looked up again after the change of language and surface, since the pointer from before may
    // no longer be the one on show.
    heading = inspector()->findChild<QLabel *>(QStringLiteral("keyLogicPresetHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("クイック設定"));
}

TEST_F(KeyLogicEditorTest, ConfirmationShowsThePresetAndOnlyApplyWrites)
{
    const struct
    {
        AppLanguage language;
        QString title, text, cancel, apply;
    } languages[] = {
        {AppLanguage::japanese, QStringLiteral("🔍 ズーム"), QStringLiteral("Ctrl+= / Ctrl+- を作成（ステップ: 12°）"),
         QStringLiteral("キャンセル"), QStringLiteral("適用")},
        {AppLanguage::english, QStringLiteral("🔍 Zoom"), QStringLiteral("Creates Ctrl+= / Ctrl+- (step: 12°)"),
         QStringLiteral("Cancel"), QStringLiteral("Apply")},
    };
    openWith({{"controlSurface", "wheel"}});
    // Every way of declining the preset below must leave the host's profile equal to this copy.
    const Profile before = stored("p1");
    for (const auto &row : languages) {
        settings.setLanguage(row.language);
        catchUp();
        pressChip("zoom");
        ModalCard *card = presetCard();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("keyLogicPresetTitle"))->text(), row.title);
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("keyLogicPresetText"))->text(), row.text);
        EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("keyLogicPresetCancel"))->text(), row.cancel);
        EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("keyLogicPresetApply"))->text(), row.apply);
        click(card->findChild<QPushButton *>(QStringLiteral("keyLogicPresetCancel")));
        // Waits for the card to go before the next language, so that presetCard() cannot find the
        // old one.
        EXPECT_TRUE(waitUntil([&] { return presetCard() == nullptr; }));
    }

    // The three ways to say no: the Cancel button, the Escape key, and a click near the corner of
    // the card widget.
    const std::function<void()> dismissals[] = {
        [&] { click(presetCard()->findChild<QPushButton *>(QStringLiteral("keyLogicPresetCancel"))); },
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [&] { QTest::mouseClick(presetCard(), Qt::LeftButton, {}, QPoint(4, 4)); },
    };
    for (const auto &dismiss : dismissals) {
        // Presses the chip only if no card is open, so each dismissal meets exactly one.
        if (!presetCard())
            pressChip("zoom");
        ASSERT_NE(presetCard(), nullptr);
        dismiss();
        EXPECT_TRUE(waitUntil([&] { return presetCard() == nullptr; }));
        settleEvents();
        // Looks once more after pending events have run, in case something opens the card again.
        EXPECT_EQ(presetCard(), nullptr);
        EXPECT_EQ(stored("p1"), before);
    }
}

TEST_F(KeyLogicEditorTest, PresetsAppendToTheHostsProfile)
{
    openWith({{"controlSurface", "wheel"}});
    applyPreset("volume");
    applyPreset("volume");
    Profile deck = stored("p1");
    // Each volume preset adds two actions and does not reuse those of the first, so 15 slots
    // become 15 + 2 + 2 = 19.
    ASSERT_EQ(deck.actions.size(), 19u);
    for (std::size_t i = 15; i < 19; ++i)
        EXPECT_EQ(deck.actions[i].kind, ActionKind::volume);
    // The wheel points to the pair made last, in slots 17 and 18; the first pair stays in the deck
    // without a link from it.
    EXPECT_EQ(deck.actions[0].payload["clockwiseActionId"], deck.actions[17].id);
    EXPECT_EQ(deck.actions[0].payload["counterClockwiseActionId"], deck.actions[18].id);
    EXPECT_EQ(deck.actions[0].payload["stepThreshold"].dump(), "18.0");

    // A fresh stick: the mouse set lands in slots 15 to 23, on the second page.
    replaceWith({{"controlSurface", "stick3d"}});
    Profile fifteen = stored("p1");
    // Cuts off the four volume actions, so the next preset again starts at slot 15.
    fifteen.actions.resize(15);
    runTask(host->updateProfile(fifteen));
    catchUp();
    applyPreset("mousePointer");
    deck = stored("p1");
    ASSERT_EQ(deck.actions.size(), 24u);
    // A 3×5 page holds 15 slots, so 24 actions need a second page.
    EXPECT_EQ(gridPageCount(deck), 2);
    for (std::size_t i = 15; i < 24; ++i)
        EXPECT_EQ(deck.actions[i].kind, ActionKind::mouse) << i;
    // From here on this name hides the click() helper for the rest of the test; applyPreset()
    // still reaches the helper.
    const std::string click = deck.actions[15].id;
    EXPECT_EQ(deck.actions[0].payload["tapActionId"], click);

    applyPreset("arrows");
    const Json payload = stored("p1").actions[0].payload;
    // The arrows preset has no tap action of its own, so the one from the mouse set stays. The
    // diagonals of that set are removed, as otherwise a diagonal push would still move the mouse.
    EXPECT_EQ(payload["tapActionId"], click);
    for (const char *diagonal : {"upRightActionId", "downRightActionId", "downLeftActionId", "upLeftActionId"})
        EXPECT_FALSE(payload.contains(diagonal)) << diagonal;
    EXPECT_EQ(payload["repeatMs"].dump(), "80");
    EXPECT_EQ(payload["useCase"], "arrows");

    // The trackpad preset writes its threshold as a real, the surface switch as an integer.
    chooseSurface("trackpad");
    EXPECT_EQ(storedPayload()["gestureThreshold"].dump(), "34");
    applyPreset("magicTrackpad");
    // The same threshold in two forms: the dump tells 34 from 34.0, where comparing the numbers
    // would call them equal.
    EXPECT_EQ(storedPayload()["gestureThreshold"].dump(), "34.0");
    EXPECT_FALSE(storedPayload().contains("tapActionId"));
}

TEST_F(KeyLogicEditorTest, AnEditRightAfterAPresetKeepsItsLinks)
{
    openWith({{"controlSurface", "wheel"}});
    pressChip("zoom");
    // Presses Apply directly, because applyPreset() would wait until the inspector has caught up,
    // and the point here is an edit made before that.
    click(presetCard()->findChild<QPushButton *>(QStringLiteral("keyLogicPresetApply")));
    // Typed before the host has told its views about the preset.
    QLineEdit *step = editorOf("stepThreshold");
    ASSERT_NE(step, nullptr);
    QTest::mouseClick(step, Qt::LeftButton);
    step->selectAll();
    QTest::keyClicks(step, QStringLiteral("30"));
    catchUp();
    const Profile deck = stored("p1");
    // The zoom preset adds two actions to the 15 slots.
    ASSERT_EQ(deck.actions.size(), 17u);
    // The typed 30 replaces the preset's step of 12, while both links and the use case remain. An
    // edit built on the payload from before the preset would have wiped them.
    EXPECT_EQ(deck.actions[0].payload.dump(), R"({"controlSurface":"wheel","clockwiseActionId":")" + deck.actions[15].id
                                                  + R"(","counterClockwiseActionId":")" + deck.actions[16].id
                                                  + R"(","stepThreshold":30.0,"useCase":"zoom"})");
}

TEST_F(KeyLogicEditorTest, AnotherActionInTheSlotWhileAskingAppliesNothing)
{
    std::vector<std::string> lines;
    // The sink writes into the local list, so it has to be taken out again before the list goes
    // out of scope.
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    openWith({{"controlSurface", "wheel"}});
    pressChip("volume");
    ASSERT_NE(presetCard(), nullptr);
    // Elsewhere (a phone, an import) the slot gets another action meanwhile.
    Profile changed = stored("p1");
    // The slot now holds an action with another id and kind, while the open card still asks about
    // the key-logic tile.
    changed.actions[0] = action("other", "Other");
    runTask(host->updateProfile(changed));
    settleEvents();
    // The change does not close the card, so the check has to happen when Apply is pressed.
    ASSERT_NE(presetCard(), nullptr);
    click(presetCard()->findChild<QPushButton *>(QStringLiteral("keyLogicPresetApply")));
    settleEvents();
    setLogSink({});
    // The profile must equal the changed one in full: the new action untouched and no volume
    // actions appended.
    EXPECT_EQ(stored("p1"), changed);
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("[Host] Key logic preset volume not applied") == 0;
    });
    // The refusal is logged exactly once, so it does not pass in silence.
    EXPECT_EQ(said, 1);
}

TEST_F(KeyLogicEditorTest, HostRunsTheZoomWheelItMade)
{
    openWith({{"controlSurface", "wheel"}});
    applyPreset("zoom");
    // Empties the record of sent input, so that what is left at the end comes from this one run.
    automation.clear();
    // Runs the tile by its id with the trigger a clockwise turn sends. The host follows
    // clockwiseActionId to the shortcut the preset made and sends its keys, which proves the
    // stored link works and does not merely look right.
    runTask(
        actionEngine(*host).executeActionById("k", std::string("p1"), std::nullopt, Json{{"trigger", "clockwise"}}));
    EXPECT_EQ(automation.lines(), (std::vector<std::string>{"sendKeystroke(ctrl+=)"}));
}

} // namespace
} // namespace bruneld::test
