/*
 * Drives the profile and action editor dialogs with synthetic mouse and key events, then checks
 * both what they show and what reaches the host's stored profiles. A fixture owns a shown window
 * and the app state; small screen structs find a dialog's widgets by object name, and helpers
 * type, pick and click. An action dialog opens as a card above the profile dialog and hands its
 * result back, and the profile dialog's own Save sends the profile to the host. That write
 * finishes later, so the tests wait for the store rather than read it straight after the click. A
 * parameterised suite repeats one walk through the dialogs in English and Japanese and saves
 * screenshots.
 */
#include "features/host/presentation/action_editor/action_editor_dialog.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/profile_editor_dialog.h"
#include "features/host/view_models/action_templates.h"
#include "support/memory_credential_store.h"
#include "test_paths.h"

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "features/host/presentation/window/modal_card.h"
#include "state/app_state_scope.h"
#include "state/host/profile_sync_body.h"
#include "state/host_state_fixture.h"
#include "state/settings/ui_settings_state.h"

#include "features/host/presentation/open_cards.h"
#include "support/glyph_check.h"
#include "support/language_param.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <regex>
#include <vector>

namespace bruneld::test {
namespace {

// Adds a visible window, temporary settings and an app state scope to the host fixture. The
// dialogs open as cards on that window, so a test finds the current one by asking for the topmost
// card.
class EditorDialogsTest : public HostStateTest
{
protected:
    EditorDialogsTest()
        : settings(settingsFolder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        // Settings finish initialising, and the scope gets its host and timers, before any dialog
        // is opened with that scope.
        runTask(settings.init());
        scope.setHost(host.get());
        scope.setTimers(timers);
        window = std::make_unique<QWidget>();
        AppTheme::apply(*window);
        window->resize(1000, 800);
        window->show();
        // The window has to be on screen before the tests send it mouse and key events. EXPECT is
        // used because ASSERT cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settleEvents();
    }

    // Returns a copy of the profile as the host holds it now, not as it was first seeded, so
    // calling it again after a save shows the new state. An unknown id fails the test and yields a
    // default Profile.
    Profile seedProfile(const std::string &id) const
    {
        for (const Profile &profile : host->profiles())
            if (profile.id == id)
                return profile;
        ADD_FAILURE() << "no profile " << id;
        return {};
    }

    // A dialog's part by its object name.
    template <typename T = QWidget>
    static T *part(const QWidget *dialog, const char *name)
    {
        // A null dialog is treated like a missing part: the failure is recorded and null is
        // returned. ASSERT is not possible here because the function returns a value.
        T *found = dialog ? dialog->findChild<T *>(QLatin1String(name)) : nullptr;
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }

    // The profile dialog as a user reads it.
    struct ProfileDialogOnScreen
    {
        // Only the dialog pointer is kept. Parts are looked up again on each call, so rows added
        // or removed since the last call are seen.
        ProfileEditorDialog *widget = nullptr;

        QLabel *title() const { return part<QLabel>(widget, "profileEditorTitle"); }
        InspectorField *nameField() const { return part<InspectorField>(widget, "profileEditorName"); }
        QCheckBox *focusSwitch() const { return part<QCheckBox>(widget, "profileEditorFocus"); }
        InspectorField *targetProcessField() const
        {
            return part<InspectorField>(widget, "profileEditorTargetProcess");
        }
        InspectorDropdownField *rowsField() const { return part<InspectorDropdownField>(widget, "profileEditorRows"); }
        InspectorDropdownField *columnsField() const
        {
            return part<InspectorDropdownField>(widget, "profileEditorColumns");
        }
        QPushButton *addButton() const { return part<QPushButton>(widget, "profileEditorAdd"); }
        QLabel *emptyText() const { return part<QLabel>(widget, "profileEditorEmpty"); }
        QPushButton *cancelButton() const { return part<QPushButton>(widget, "profileEditorCancel"); }
        QPushButton *saveButton() const { return part<QPushButton>(widget, "profileEditorSave"); }
        // The rows of the action list shown, top to bottom.
        std::vector<QWidget *> actionRows() const
        {
            // Hidden rows are skipped. isVisibleTo asks about visibility relative to the dialog,
            // so the answer does not depend on the dialog itself being shown.
            std::vector<QWidget *> rows;
            for (QWidget *row : widget->findChildren<QWidget *>(QStringLiteral("profileEditorActionRow")))
                if (row->isVisibleTo(widget))
                    rows.push_back(row);
            // findChildren follows the object tree, not the screen, so the rows are sorted by
            // their vertical position. This is what makes index 0 the top row for the callers
            // below.
            std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            return rows;
        }
        // Gives the text as drawn, which for a very long label is the shortened form and not the
        // stored one.
        QStringList actionLabels() const
        {
            QStringList labels;
            for (QWidget *row : actionRows())
                labels << part<QLabel>(row, "profileEditorActionLabel")->text();
            return labels;
        }
        QToolButton *editButton(int index) const
        {
            // The index counts rows as they stand now: after row 0 is removed, index 0 means the
            // row that was second. at() throws when the index is past the last row.
            return part<QToolButton>(actionRows().at(std::size_t(index)), "profileEditorEditAction");
        }
        QToolButton *removeButton(int index) const
        {
            return part<QToolButton>(actionRows().at(std::size_t(index)), "profileEditorRemoveAction");
        }
    };

    // The action dialog as a user reads it.
    struct ActionDialogOnScreen
    {
        ActionEditorDialog *widget = nullptr;

        QLabel *title() const { return part<QLabel>(widget, "actionEditorTitle"); }
        InspectorField *labelField() const { return part<InspectorField>(widget, "actionEditorLabel"); }
        InspectorDropdownField *typeField() const { return part<InspectorDropdownField>(widget, "actionEditorType"); }
        InspectorField *payloadField() const { return part<InspectorField>(widget, "actionEditorPayload"); }
        QPushButton *cancelButton() const { return part<QPushButton>(widget, "actionEditorCancel"); }
        QPushButton *saveButton() const { return part<QPushButton>(widget, "actionEditorSave"); }
    };

    // Opens the dialog for a new profile when given nullopt, otherwise for editing the given one.
    // The caller's copy may be older than the host's, which one test uses on purpose.
    ProfileDialogOnScreen openProfile(std::optional<Profile> profile)
    {
        showProfileEditorDialog(window.get(), scope, std::move(profile));
        auto *dialog = top<ProfileEditorDialog>();
        EXPECT_NE(dialog, nullptr);
        return {dialog};
    }

    // The topmost open card's action dialog, if it shows one.
    std::optional<ActionDialogOnScreen> topAction() const
    {
        // A top card with other content, such as the profile dialog, makes the cast give null and
        // so counts as no action dialog.
        if (auto *dialog = top<ActionEditorDialog>())
            return ActionDialogOnScreen{dialog};
        return std::nullopt;
    }

    // The content of the topmost open card, when it is of that type.
    template <typename Dialog>
    Dialog *top() const
    {
        // The last open card is the topmost. The empty check comes first because last() must not
        // be called on an empty list.
        const auto cards = openCards(window.get());
        return cards.isEmpty() ? nullptr : qobject_cast<Dialog *>(cards.last()->content());
    }

    // Replaces the field's text: everything is selected first, so the first key typed overwrites
    // it. An empty text would send no keys and leave the old content, so Backspace deletes the
    // selection instead.
    static void type(InspectorField *field, const QString &text)
    {
        field->editor()->setFocus();
        field->editor()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field->editor(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->editor(), text);
    }

    // A user's pick from the dropdown, by its shown text.
    static void pick(InspectorDropdownField *field, const QString &text)
    {
        QComboBox *combo = field->comboBox();
        const int index = combo->findText(text);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
        // signal is sent by hand to complete the imitation of a pick.
        Q_EMIT combo->activated(index);
    }

    // With no position given, the press and release land on the centre of the button.
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Keeps the order of the actions, so comparing two results checks positions as well as
    // membership.
    std::vector<std::string> actionIds(const std::vector<ActionDefinition> &actions) const
    {
        std::vector<std::string> ids;
        for (const ActionDefinition &action : actions)
            ids.push_back(action.id);
        return ids;
    }

    // The order of these members matters. The folder must exist before settings takes a path in
    // it, and settings before scope takes its address. Destruction runs backwards, so the window
    // and its child widgets go first, while the state is still alive.
    QTemporaryDir settingsFolder;
    UiSettingsState settings;
    AppStateScope scope;
    std::unique_ptr<QWidget> window;
};

// Follows a new profile from its defaults, through a refused save and one added action, to the
// stored result.
TEST_F(EditorDialogsTest, NewProfileStartsEmptyAndCreatesThroughAddProfile)
{
    // The host already has seeded profiles, so success is measured as one more than this count.
    const std::size_t before = host->profiles().size();
    ProfileDialogOnScreen dialog = openProfile(std::nullopt);
    EXPECT_EQ(dialog.title()->text(), "New profile");
    EXPECT_EQ(dialog.nameField()->editor()->text(), "");
    EXPECT_TRUE(dialog.focusSwitch()->isChecked());
    EXPECT_EQ(dialog.rowsField()->comboBox()->currentText(), "3");
    EXPECT_EQ(dialog.columnsField()->comboBox()->currentText(), "5");
    EXPECT_EQ(dialog.rowsField()->comboBox()->count(), 8);
    EXPECT_TRUE(dialog.actionRows().empty());
    EXPECT_TRUE(dialog.emptyText()->isVisibleTo(dialog.widget));
    EXPECT_EQ(dialog.emptyText()->text(), "No actions yet. Tap Add to create one.");
    EXPECT_EQ(dialog.saveButton()->text(), "Create");
    EXPECT_EQ(dialog.targetProcessField()->editor()->placeholderText(), "Code.exe");

    // The name is still empty here, so Create must be refused and the same dialog must remain on
    // top.
    click(dialog.saveButton());
    settleEvents();
    ASSERT_EQ(top<ProfileEditorDialog>(), dialog.widget) << "a blank name keeps the dialog open";

    // The padding tests trimming: "  Games  " is stored as "Games", and the process name made only
    // of spaces is stored as an empty string.
    type(dialog.nameField(), QStringLiteral("  Games  "));
    type(dialog.targetProcessField(), QStringLiteral("   "));
    // On its box: the switch's row is wider than what it hits.
    QTest::mouseClick(dialog.focusSwitch(), Qt::LeftButton, {}, QPoint(8, dialog.focusSwitch()->height() / 2));
    EXPECT_FALSE(dialog.focusSwitch()->isChecked());
    click(dialog.addButton());
    auto action = topAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title()->text(), "New action");
    EXPECT_EQ(action->saveButton()->text(), "Add");
    // A new action starts as an appLaunch, which is why the payload asks for an executable path
    // before any type has been picked.
    EXPECT_EQ(action->payloadField()->label(), "Executable path");
    type(action->labelField(), QStringLiteral("Calc"));
    type(action->payloadField(), QStringLiteral("calc.exe"));
    click(action->saveButton());
    settleEvents();
    ASSERT_EQ(dialog.actionRows().size(), 1u);
    EXPECT_FALSE(dialog.emptyText()->isVisibleTo(dialog.widget));

    click(dialog.saveButton());
    EXPECT_TRUE(openCards(window.get()).isEmpty()) << "closes at once";
    // The card is gone before the host has necessarily stored the profile, so the count is polled
    // instead of read once.
    ASSERT_TRUE(waitUntil([&] { return host->profiles().size() == before + 1; }));
    // A created profile is appended, so it is the last in the list.
    const Profile created = host->profiles().back();
    // regex_match must match the whole string: the prefix followed by exactly eight lowercase hex
    // digits. The ids are generated, so only their form can be checked.
    EXPECT_TRUE(std::regex_match(created.id, std::regex("prof-[0-9a-f]{8}"))) << created.id;
    EXPECT_EQ(created.name, "Games");
    EXPECT_FALSE(created.isPrimary);
    EXPECT_EQ(created.currentPageNumber, 0);
    EXPECT_EQ(created.targetProcessName, "");
    EXPECT_FALSE(created.focusBeforeAction);
    // The stamp comes from the test's timers, not the wall clock, so an exact comparison works.
    EXPECT_EQ(created.updatedAt, timers.now());
    ASSERT_EQ(created.actions.size(), 1u);
    const ActionDefinition &calc = created.actions[0];
    EXPECT_TRUE(std::regex_match(calc.id, std::regex("act-[0-9a-f]{8}"))) << calc.id;
    // For an appLaunch the typed text goes under "path"; a hotkey or a volume knob uses "value"
    // instead.
    EXPECT_EQ(calc.payload, (Json{{"path", "calc.exe"}}));
    // The icon follows the kind. Neither it nor the accent and haptic values below were entered in
    // the test, so these are what a new action is given.
    EXPECT_EQ(calc.iconCodePoint, actionKindIcon(ActionKind::appLaunch));
    EXPECT_EQ(calc.accentValue, 0xFF1456D9);
    EXPECT_EQ(calc.hapticPattern, HapticPattern::press);
}

TEST_F(EditorDialogsTest, GridAboveEightShowsNoSelectionAndStaysUntilPicked)
{
    // The dropdowns offer eight entries, so ten columns has no matching one and the box shows no
    // selection, index -1.
    Profile wide = seedProfile("prof-004").copyWith({.gridColumns = 10});
    runTask(host->updateProfile(wide));
    const auto ids = actionIds(wide.actions);

    ProfileDialogOnScreen dialog = openProfile(wide);
    EXPECT_EQ(dialog.title()->text(), "Edit profile");
    EXPECT_EQ(dialog.saveButton()->text(), "Save");
    EXPECT_EQ(dialog.columnsField()->comboBox()->currentIndex(), -1);
    // Saving without touching the dropdown must keep the 10. An index of -1 means no choice was
    // made, not a new value to store.
    click(dialog.saveButton());
    ASSERT_TRUE(waitUntil([&] { return seedProfile("prof-004").updatedAt == timers.now(); }));
    EXPECT_EQ(seedProfile("prof-004").gridColumns, 10);

    // Moves the clock on so that the second save happens at a later time than the first.
    timers.advance(std::chrono::seconds(5));
    dialog = openProfile(seedProfile("prof-004"));
    pick(dialog.columnsField(), QStringLiteral("4"));
    click(dialog.saveButton());
    ASSERT_TRUE(waitUntil([&] { return seedProfile("prof-004").gridColumns == 4; }));
    // Going from 10 columns to 4 changes only the grid's shape; the actions keep their ids and
    // their order in the list.
    EXPECT_EQ(actionIds(seedProfile("prof-004").actions), ids) << "nothing moves";
    EXPECT_EQ(seedProfile("prof-004").id, "prof-004");
}

TEST_F(EditorDialogsTest, DeleteMovesLaterEntriesUpAndCancelKeepsTheStoredProfile)
{
    Profile three = seedProfile("prof-004");
    // Cuts the profile to its first three actions, so the expected rows can be listed in full.
    three.actions.resize(3);
    runTask(host->updateProfile(three));
    // Read back after the update because the comparisons below cover the whole profile as the host
    // holds it, not as it was passed in.
    const Profile stored = seedProfile("prof-004");

    ASSERT_EQ(actionIds(stored.actions), (std::vector<std::string>{"act-ps-001", "act-ps-002", "act-ps-003"}));

    ProfileDialogOnScreen dialog = openProfile(stored);
    ASSERT_EQ(dialog.actionRows().size(), 3u);
    click(dialog.removeButton(0));
    settleEvents();
    // Removing the first of three leaves the second and third, so stored.actions[1] is now in row
    // 0 and stored.actions[2] in row 1.
    EXPECT_EQ(dialog.actionLabels(), (QStringList{QString::fromStdString(stored.actions[1].label),
                                                  QString::fromStdString(stored.actions[2].label)}));
    ASSERT_EQ(dialog.actionRows().size(), 2u);
    EXPECT_EQ(dialog.actionRows()[0]->findChild<QLabel *>(QStringLiteral("profileEditorActionLabel"))->text(),
              QString::fromStdString(stored.actions[1].label));
    type(dialog.nameField(), QStringLiteral("Renamed"));

    click(dialog.cancelButton());
    settleEvents();
    EXPECT_TRUE(openCards(window.get()).isEmpty());
    // The removal and the new name were made only in the dialog, so after Cancel the stored
    // profile must equal the earlier copy in full.
    EXPECT_EQ(seedProfile("prof-004"), stored);

    // A press outside counts as Cancel too.
    ProfileDialogOnScreen again = openProfile(stored);
    click(again.removeButton(0));
    // The open card widget covers more than the visible panel that its card() returns. A point 3
    // pixels from its corner therefore lies outside the panel.
    QTest::mouseClick(openCards(window.get()).last(), Qt::LeftButton, {}, QPoint(3, 3));
    settleEvents();
    EXPECT_TRUE(openCards(window.get()).isEmpty());
    EXPECT_EQ(seedProfile("prof-004"), stored);
}

TEST_F(EditorDialogsTest, KindChangeRelabelsThePayloadAndVolumeKnobIsLegacyOnly)
{
    ProfileDialogOnScreen dialog = openProfile(std::nullopt);
    click(dialog.addButton());
    auto action = topAction();
    ASSERT_TRUE(action);
    QComboBox *types = action->typeField()->comboBox();
    // One kind fewer than exist: volumeKnob is not offered for a new action.
    EXPECT_EQ(types->count(), int(actionKindCount) - 1);
    EXPECT_EQ(types->findText(QStringLiteral("volumeKnob (legacy)")), -1);
    EXPECT_EQ(types->currentText(), "appLaunch");
    type(action->payloadField(), QStringLiteral("ls -l"));
    // The text is typed before the kind changes, to show that only the field's label follows the
    // kind while the text "ls -l" stays.
    pick(action->typeField(), QStringLiteral("shell"));
    EXPECT_EQ(action->payloadField()->label(), "Shell command");
    EXPECT_EQ(action->payloadField()->editor()->text(), "ls -l");
    click(action->cancelButton());
    settleEvents();
    EXPECT_EQ(top<ProfileEditorDialog>(), dialog.widget);
    EXPECT_TRUE(dialog.actionRows().empty()) << "a cancelled action dialog adds nothing";

    const ActionDefinition knob{
        .id = "act-knob", .label = "Knob", .kind = ActionKind::volumeKnob, .payload = {{"value", "act-mute"}}};
    // Opened directly, without a profile dialog's Add or Edit. It goes above the profile dialog
    // that is still open, so topAction finds it.
    ActionEditorDialog::open(window.get(), knob, [](std::optional<ActionDefinition>) {});
    action = topAction();
    ASSERT_TRUE(action);
    types = action->typeField()->comboBox();
    EXPECT_EQ(types->count(), int(actionKindCount));
    // The legacy entry is added at the end only because this action already has that kind, which
    // gives the full count and selects the last index.
    EXPECT_EQ(types->itemText(types->count() - 1), "volumeKnob (legacy)");
    EXPECT_EQ(types->currentIndex(), types->count() - 1);
    EXPECT_EQ(action->payloadField()->label(), "Knob default action");
    EXPECT_EQ(action->payloadField()->editor()->text(), "act-mute");
    pick(action->typeField(), QStringLiteral("volume"));
    // Picking another kind removes the legacy entry from the list, so the choice cannot be undone
    // within this dialog.
    EXPECT_EQ(types->findText(QStringLiteral("volumeKnob (legacy)")), -1) << "no way back";

    // A new action takes the icon of the kind picked.
    std::optional<ActionDefinition> made;
    // The callback writes to a local variable by reference, so made has to outlive the dialog's
    // answer.
    ActionEditorDialog::open(window.get(), std::nullopt, [&](std::optional<ActionDefinition> saved) { made = saved; });
    action = topAction();
    ASSERT_TRUE(action);
    type(action->labelField(), QStringLiteral("List"));
    type(action->payloadField(), QStringLiteral("ls"));
    // The kind is picked last, after label and payload, so the icon checked below must come from
    // this pick and not from the appLaunch the dialog started with.
    pick(action->typeField(), QStringLiteral("shell"));
    click(action->saveButton());
    settleEvents();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->iconCodePoint, actionKindIcon(ActionKind::shell));
}

TEST_F(EditorDialogsTest, BlankLabelKeepsTheActionDialogOpenAndEditsKeepHiddenFields)
{
    // Starts from an empty, disabled slot that carries data the dialog has no field for here: a
    // row span, macro tasks, a long press action, an image and a haptic pattern. Saving must fill
    // the slot without losing these.
    ActionDefinition rich{.id = "empty-slot-3",
                          .label = "",
                          .kind = ActionKind::macro,
                          .isEnabled = false,
                          .payload = {{"rowSpan", 2}, {"tasks", Json::array({{{"kind", "text"}, {"text", "hi"}}})}},
                          .onLongPressActionId = "act-long",
                          .imagePath = "/pics/m.png",
                          .hapticPattern = HapticPattern::heavy};
    std::optional<ActionDefinition> result;
    // Kept apart from result because the callback can also deliver nullopt; an empty result alone
    // would not tell whether it had run.
    bool answered = false;
    ActionEditorDialog::open(window.get(), rich, [&](std::optional<ActionDefinition> saved) {
        answered = true;
        result = std::move(saved);
    });
    auto action = topAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title()->text(), "Edit action");
    EXPECT_EQ(action->payloadField()->editor()->text(), "") << "a span is no macro definition";
    click(action->saveButton());
    settleEvents();
    // The label is still blank, so Save neither closes the dialog nor calls back.
    EXPECT_FALSE(answered);
    type(action->labelField(), QStringLiteral(" Greet "));
    click(action->saveButton());
    settleEvents();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(result);
    // The slot's id "empty-slot-3" is replaced by a generated one, and the action becomes enabled.
    // The label " Greet " comes back trimmed.
    EXPECT_TRUE(std::regex_match(result->id, std::regex("act-[0-9a-f]{8}"))) << result->id;
    EXPECT_EQ(result->label, "Greet");
    EXPECT_TRUE(result->isEnabled);
    // The payload field was empty when saved, yet rowSpan and tasks are unchanged: a blank field
    // here must not clear what it could not show.
    EXPECT_EQ(result->payload, rich.payload);
    EXPECT_EQ(result->onLongPressActionId, "act-long");
    EXPECT_EQ(result->imagePath, "/pics/m.png");
    EXPECT_EQ(result->hapticPattern, HapticPattern::heavy);
}

// The dialog holds a copy in which isPrimary is false. Writing that copy back as it is would undo
// the switch made while the dialog was open, so the save has to take this flag from the host's
// current state.
TEST_F(EditorDialogsTest, SavingAnEditTakesPrimaryAndPageFromTheHostNow)
{
    ProfileDialogOnScreen dialog = openProfile(seedProfile("prof-004"));
    ASSERT_FALSE(seedProfile("prof-004").isPrimary);
    // While the dialog is open the host switches to this profile.
    runTask(host->setActiveProfile("prof-004"));
    type(dialog.nameField(), QStringLiteral("Paint"));
    click(dialog.saveButton());
    ASSERT_TRUE(waitUntil([&] { return seedProfile("prof-004").name == "Paint"; }));
    // Adds a bool per profile, so the sum is the number of primaries. Exactly one shows that the
    // save neither dropped the flag nor left two profiles holding it.
    int primaries = 0;
    for (const Profile &profile : host->profiles())
        primaries += profile.isPrimary;
    EXPECT_EQ(primaries, 1);
    EXPECT_TRUE(seedProfile("prof-004").isPrimary);
}

// Follows one edit from the action dialog through the profile dialog to the store, and on to the
// message sent to a paired phone.
TEST_F(EditorDialogsTest, EditedHotkeyReachesTheStoreAndThePhone)
{
    startHosting();
    auto phone = connectPhone();
    pairAndApprove(*phone, "mob-1");
    peer->openChannel();
    settleEvents();
    // Drops what was sent while connecting, so the first profileSync found later is one caused by
    // this edit.
    peer->sent.clear();
    const Profile seed = seedProfile("prof-004");
    // Searches by id instead of assuming a position. The same index then picks the row's edit
    // button, which relies on rows being shown in the order of the actions.
    int index = -1;
    for (int i = 0; i < int(seed.actions.size()); ++i)
        if (seed.actions[std::size_t(i)].id == "act-ps-001")
            index = i;
    ASSERT_GE(index, 0);

    ProfileDialogOnScreen dialog = openProfile(seed);
    click(dialog.editButton(index));
    auto action = topAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->payloadField()->label(), "Key combination");
    EXPECT_EQ(action->payloadField()->editor()->text(), "ctrl+z");
    type(action->payloadField(), QStringLiteral("ctrl+y"));
    click(action->saveButton());
    settleEvents();
    // Saving the action only returns to the profile dialog; the profile still needs its own Save.
    ASSERT_EQ(top<ProfileEditorDialog>(), dialog.widget);
    click(dialog.saveButton());

    // A copy of the seed with just the one payload value changed, so the comparison also fails if
    // the edit disturbs any other field.
    ActionDefinition expected = seed.actions[std::size_t(index)];
    expected.payload["value"] = "ctrl+y";
    ASSERT_TRUE(waitUntil([&] { return seedProfile("prof-004").actions[std::size_t(index)] == expected; }));
    // Waited for separately, because the store being updated does not mean that the message has
    // gone out yet.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(peer->sent.begin(), peer->sent.end(),
                           [](const DataChannelMessage &m) { return m.type == DataMessageType::profileSync; });
    }));
    const auto sync = std::find_if(peer->sent.begin(), peer->sent.end(),
                                   [](const DataChannelMessage &m) { return m.type == DataMessageType::profileSync; });
    EXPECT_EQ(sync->data["reason"], "profileUpdated");
    // Points into a message held by peer->sent, so it is valid only while that list is left alone.
    // No events are processed between here and the last check.
    const Json *sent = nullptr;
    for (const Json &profile : sync->data["profiles"])
        if (profile["id"] == "prof-004")
            for (const Json &entry : profile["actions"])
                if (entry["id"] == "act-ps-001")
                    sent = &entry;
    ASSERT_NE(sent, nullptr);
    // The phone receives the action in its mobile form, so the expected action is serialized the
    // same way before comparing.
    EXPECT_EQ(*sent, serializeActionForMobile(expected));
}

// Runs the fixture once per language; the parameter sets the interface language and the suffix of
// the image files.
class EditorDialogScreenshots : public EditorDialogsTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // Runs after the fixture's constructor, so settings and window already exist. The language is
    // set before any dialog opens, and the window is made smaller than the fixture's 1000 by 800.
    void SetUp() override
    {
        loadAppFonts();
        settings.setLanguage(GetParam());
        window->resize(900, 720);
    }

    QString path(const QString &name) const
    {
        const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        // Creates the folder with any missing parents, and also succeeds when it is already there.
        QDir().mkpath(shots);
        // In Japanese "profile-editor" becomes "profile-editor-ja.png"; otherwise it ends in
        // "-en.png". The two runs therefore do not overwrite each other's images.
        return shots + QLatin1Char('/') + name
               + (GetParam() == AppLanguage::japanese ? QStringLiteral("-ja.png") : QStringLiteral("-en.png"));
    }
};

TEST_P(EditorDialogScreenshots, ProfileAndActionDialogs)
{
    ProfileDialogOnScreen dialog = openProfile(seedProfile("prof-004"));
    settleEvents();
    // Measures the card's visible panel, not the whole overlay, against the dialog's size limits.
    const QRect body = openCards(window.get()).last()->card()->geometry();
    EXPECT_LE(body.width(), ProfileEditorDialog::maxWidth);
    EXPECT_LE(body.height(), ProfileEditorDialog::maxHeight);
    EXPECT_FALSE(dialog.actionRows().empty());
    if (GetParam() == AppLanguage::japanese) {
        EXPECT_EQ(dialog.title()->text(), "プロファイルを編集");
        expectRealGlyphs(*dialog.title());
    } else {
        EXPECT_EQ(dialog.title()->text(), "Edit profile");
    }
    // The cards are drawn as part of the window, so grabbing the window includes them. save
    // returns false if the file cannot be written, which fails the test.
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("profile-editor"))));

    click(dialog.editButton(0));
    settleEvents();
    ASSERT_TRUE(topAction());
    EXPECT_LE(openCards(window.get()).last()->card()->width(), ActionEditorDialog::maxWidth);
    EXPECT_EQ(topAction()->title()->text(), "Edit action") << "English in both languages";
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("action-editor"))));

    // The action dialog lies on top, so it is cancelled first; only then is the profile dialog's
    // Cancel uncovered for the click.
    click(topAction()->cancelButton());
    click(dialog.cancelButton());
    openProfile(std::nullopt);
    settleEvents();
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("profile-editor-new"))));
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorDialogScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test

namespace bruneld::test {
namespace {

// Guards the row layout: text of extreme length must give way, not push the edit and remove
// buttons out of reach.
TEST_F(EditorDialogsTest, AVeryLongLabelIsCutAndLeavesEveryRowsButtonsInView)
{
    Profile two = seedProfile("prof-004");
    // Two rows, one with the huge text and one ordinary, so the test also shows that a long label
    // does not spoil its neighbour.
    two.actions.resize(2);
    two.actions[0].label = std::string(18432, 'W');
    two.actions[0].subtitle = std::string(5000, 's');
    runTask(host->updateProfile(two));
    ProfileDialogOnScreen dialog = openProfile(seedProfile("prof-004"));
    settleEvents();
    ASSERT_EQ(dialog.actionRows().size(), 2u);
    for (QWidget *row : dialog.actionRows()) {
        for (const char *name : {"profileEditorEditAction", "profileEditorRemoveAction"}) {
            auto *button = row->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            // Translates the button's rectangle into the row's coordinates, since its own geometry
            // is relative to its direct parent.
            const QRect inRow(button->mapTo(row, QPoint(0, 0)), button->size());
            EXPECT_TRUE(row->rect().contains(inRow)) << name;
            // The row check alone is not enough: a row stretched wider than the dialog would still
            // contain its buttons while they lay out of view.
            const QRect inDialog(button->mapTo(dialog.widget, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.widget->rect().contains(inDialog)) << name;
        }
    }
    auto *label = dialog.actionRows()[0]->findChild<QLabel *>(QStringLiteral("profileEditorActionLabel"));
    ASSERT_NE(label, nullptr);
    // Only the shown text is shortened, ending in the single ellipsis character U+2026 and not in
    // three dots.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << "cut with an ellipsis";
    EXPECT_EQ(label->toolTip().size(), 18432) << "the whole label in its tooltip";
}

} // namespace
} // namespace bruneld::test
