/*
 * Checks how one action is linked to another: which actions may be offered, how a selector lists
 * them, and how a chip carries one by drag and drop. linkableActions picks the candidates,
 * ActionReferenceSelector shows them behind a none item and reports the chosen id, and the drag
 * functions pack an action as JSON and decide whether a target may take it. The fixture tests open
 * a whole inspector and check the payload it stores. Drags are sent as plain Qt events or caught
 * by a replaced start function, so no real drag is run.
 */
#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_selector.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip.h"
#include "features/host/presentation/action_editor/action_reference/reference_selector_parts.h"
#include "features/host/presentation/action_editor/inspector/kind_payload_fields.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QVariantAnimation>

namespace bruneld::test {
namespace {

// Keeps the id "t1" from the sample and changes just its kind and payload, so an opened profile
// can hold it beside "a2" without a clash.
ActionDefinition toggleAction(Json payload = Json::object())
{
    return sampleAction("t1", "Toggle").copyWith({.kind = ActionKind::toggle, .payload = std::move(payload)});
}

// Works on a copy, so the caller's action stays enabled.
ActionDefinition disabled(ActionDefinition action)
{
    action.isEnabled = false;
    return action;
}

// The candidate in the given slot of a 3 x 5 grid.
ActionReferenceCandidate placedAt(ActionDefinition action, int slot)
{
    // The slot counts on across pages, and both numbers start at 0: slot 17 is on page 17 / 15 =
    // 1, which the list shows as "Page 2, Slot 18".
    return {.action = std::move(action), .page = slot / 15, .slot = slot};
}

// Drag events as a drag over `target` delivers them; whether the target took each one.
struct DragResult
{
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// The data stays the caller's; the events just point to it. With drop = false the drag is left
// hovering, so a test can look at the target in that state.
DragResult dragOnto(QWidget *target, const QMimeData &data, bool drop = true)
{
    DragResult result;
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    // Qt sends no move or drop to a widget that refused the enter, so the sequence ends here and
    // dropAccepted stays false.
    if (!result.enterAccepted)
        return result;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!drop)
        return result;
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    result.dropAccepted = dropEvent.isAccepted();
    return result;
}

TEST(ActionReferenceSelector, ShowsTheMatchedCandidateOrTheNoneItem)
{
    const std::vector<ActionReferenceCandidate> three{placedAt(sampleAction("a1", "Copy"), 0),
                                                      placedAt(sampleAction("a2", "Paste"), 1),
                                                      placedAt(sampleAction("a3", "Cut"), 2)};
    // The none item sits at index 0, so a candidate's index is its position plus one: "a2" is
    // second in the list and gets index 2. A value that matches no candidate falls back to 0.
    const struct
    {
        const char *name;
        QString value;
        std::vector<ActionReferenceCandidate> candidates;
        int index;
        QString hint;
        bool emptyNote;
    } rows[] = {
        {"no value", QString(), three, 0, QStringLiteral("Drag an action here or choose it from the list."), false},
        {"a candidate", QStringLiteral("a2"), three, 2, QStringLiteral("Selected: Paste"), false},
        {"unknown id", QStringLiteral("gone"), three, 0,
         QStringLiteral("Drag an action here or choose it from the list."), false},
        {"no candidates",
         QStringLiteral("a2"),
         {},
         0,
         QStringLiteral("Drag an action here or choose it from the list."),
         true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ActionReferenceSelector selector(QStringLiteral("ON Action"), row.value, row.candidates, {},
                                         QStringLiteral("Run when switching ON"));
        EXPECT_EQ(referenceLabelOf(&selector), QStringLiteral("ON Action"));
        EXPECT_EQ(referenceComboOf(&selector)->count(), int(row.candidates.size()) + 1);
        EXPECT_EQ(referenceComboOf(&selector)->itemText(0), QStringLiteral("Run when switching ON"));
        EXPECT_EQ(referenceComboOf(&selector)->currentIndex(), row.index);
        EXPECT_EQ(referenceHintOf(&selector)->text(), row.hint);
        // isHidden() tells whether the note itself was hidden. isVisible() would be false in every
        // row, because the selector is not shown.
        EXPECT_EQ(!referenceEmptyNoteOf(&selector)->isHidden(), row.emptyNote);
        if (row.emptyNote) {
            EXPECT_EQ(referenceEmptyNoteOf(&selector)->text(),
                      QStringLiteral("No reusable actions are available in this profile yet."));
        }
    }
}

TEST(ActionReferenceSelector, SameLabelsAreTwoEntriesToldApartByPageAndSlot)
{
    std::vector<QString> picked;
    // Longer than an entry allows: 39 letters are kept and an ellipsis makes the fortieth
    // character.
    const QString longLabel = QString(60, QLatin1Char('L'));
    ActionReferenceSelector selector(
        QStringLiteral("Linked Action"), QString(),
        {placedAt(sampleAction("x1", "Hotkey Switch"), 2), placedAt(sampleAction("x2", "Hotkey Switch"), 17),
         placedAt(sampleAction("x3", longLabel.toStdString()), 4)},
        [&](const QString &id) { picked.push_back(id); }, QStringLiteral("Choose an existing action"));
    // This pointer is used again after setInputs, so the selector has to refill its list and not
    // replace it.
    QComboBox *combo = referenceComboOf(&selector);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Hotkey Switch  (Page 1, Slot 3)"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Hotkey Switch  (Page 2, Slot 18)"));
    // A long label is cut, not the place after it.
    EXPECT_EQ(combo->itemText(3), QString(39, QLatin1Char('L')) + QChar(0x2026) + QStringLiteral("  (Page 1, Slot 5)"));
    // The line under the list names the label alone.
    selector.setInputs(
        QStringLiteral("Linked Action"), QStringLiteral("x2"),
        {placedAt(sampleAction("x1", "Hotkey Switch"), 2), placedAt(sampleAction("x2", "Hotkey Switch"), 17)},
        [&](const QString &id) { picked.push_back(id); }, QStringLiteral("Choose an existing action"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(referenceHintOf(&selector)->text(), QStringLiteral("Selected: Hotkey Switch"));
    // Starts with the entry that is already current, so choosing it again must be reported too.
    for (int index : {2, 1, 0}) {
        combo->setCurrentIndex(index);
        // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test has
        // to send it. The none item reports an empty id.
        Q_EMIT combo->activated(index);
    }
    EXPECT_EQ(picked, (std::vector<QString>{QStringLiteral("x2"), QStringLiteral("x1"), QString()}));
}

TEST(ActionReferenceDrag, CarriesTheActionsCompactJsonUnderItsOwnType)
{
    const ActionDefinition action = sampleAction("a2", "Paste");
    std::unique_ptr<QMimeData> data(actionReferenceMimeData(action));
    // A single format means that a plain text field finds nothing to take from the drag.
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("application/x-bruneld-action-reference")});
    EXPECT_EQ(data->data(QStringLiteral("application/x-bruneld-action-reference")).toStdString(),
              action.toJson().dump());
    EXPECT_EQ(acceptedActionReference(data.get()), action);

    // One rule for every target: an enabled action of a readable drag.
    std::unique_ptr<QMimeData> off(actionReferenceMimeData(disabled(action)));
    // Reading and accepting are separate steps: a disabled action can still be read from the drag,
    // but no target may take it.
    EXPECT_TRUE(actionReferenceOf(off.get()).has_value());
    EXPECT_FALSE(acceptedActionReference(off.get()).has_value());
    // The refusals come at different depths: text that doesn't parse, JSON that parses but is no
    // action, good JSON under the text type, and no data at all. Each has to end in an empty
    // optional and not in an exception.
    QMimeData garbage;
    garbage.setData(QStringLiteral("application/x-bruneld-action-reference"), "{not json");
    EXPECT_FALSE(acceptedActionReference(&garbage).has_value());
    QMimeData wrongShape;
    wrongShape.setData(QStringLiteral("application/x-bruneld-action-reference"), "[1,2]");
    EXPECT_FALSE(acceptedActionReference(&wrongShape).has_value());
    QMimeData text;
    text.setText(QString::fromStdString(action.toJson().dump()));
    EXPECT_FALSE(acceptedActionReference(&text).has_value());
    EXPECT_FALSE(acceptedActionReference(nullptr).has_value());
}

TEST(LinkableActions, LeaveOutTheEditedActionEmptySlotsAndDisabledOnes)
{
    const ActionDefinition edited = sampleAction("a1", "Self");
    // The edited action, the disabled one and the one with a blank label are left out, yet they
    // still occupy their slots. The last action therefore keeps slot 4, and with two slots a page
    // it is on page 4 / 2 = 2.
    Profile profile = sampleProfile({sampleAction("a0", "First"), edited, disabled(sampleAction("a2", "Off")),
                                     sampleAction("a3", "   "), sampleAction("a4", "Last")});
    // Two slots a page: the last action is on the third.
    profile.gridRows = 1;
    profile.gridColumns = 2;
    std::vector<std::tuple<std::string, int, int>> found;
    for (const ActionReferenceCandidate &candidate : linkableActions(profile, edited))
        found.emplace_back(candidate.action.id, candidate.page, candidate.slot);
    EXPECT_EQ(found, (std::vector<std::tuple<std::string, int, int>>{{"a0", 0, 0}, {"a4", 2, 4}}));
    // Without a profile there is nothing to link to, and the list is empty.
    EXPECT_TRUE(linkableActions(std::nullopt, edited).empty());
}

class ActionReferencesTest : public InspectorTest
{
protected:
    ActionReferenceSelector *selector(const char *key) const
    {
        // A missing selector is reported here, but the null pointer is still returned, so a caller
        // that goes on must check it.
        auto *found = find<ActionReferenceSelector>(QStringLiteral("payload_") + QString::fromLatin1(key));
        EXPECT_NE(found, nullptr) << key;
        return found;
    }
};

TEST_F(ActionReferencesTest, ToggleTimerAndTickerOfferTheLinkableActions)
{
    const struct
    {
        ActionDefinition action;
        std::vector<std::pair<const char *, const char *>> selectors; // key, none item
    } rows[] = {
        {toggleAction(), {{"onActionId", "Run when switching ON"}, {"offActionId", "Run when switching OFF"}}},
        {sampleAction("t1", "Timer").copyWith({.kind = ActionKind::timer, .payload = Json::object()}),
         {{"completionActionId", "Play a sound, launch an app, or run any action"}}},
        {sampleAction("t1", "Ticker").copyWith({.kind = ActionKind::lcdTicker, .payload = Json::object()}),
         {{"tapActionId", "Run when the LCD tile is tapped"}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action.label);
        // The edited action is in slot 0, which is the one opened, and "Paste" is next to it in
        // slot 1.
        open(sampleProfile({row.action, sampleAction("a2", "Paste"), disabled(sampleAction("a3", "Off"))}), 0);
        for (const auto &[key, none] : row.selectors) {
            ActionReferenceSelector *found = selector(key);
            ASSERT_NE(found, nullptr);
            QComboBox *combo = referenceComboOf(found);
            // The none item and "Paste": the edited action can't link to itself, and the disabled
            // one is not offered.
            ASSERT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->itemText(0), QString::fromUtf8(none));
            // The entry's data holds the id, because labels may repeat and their text also carries
            // the place.
            EXPECT_EQ(combo->itemData(1).toString(), QStringLiteral("a2"));
            EXPECT_EQ(combo->itemText(1), QStringLiteral("Paste  (Page 1, Slot 2)"));
        }
    }
}

TEST_F(ActionReferencesTest, PickingAndThenTheNoneItemWritesAndRemovesTheKey)
{
    open(sampleProfile({toggleAction({{"isOn", true}}), sampleAction("a2", "Paste")}), 0);
    QComboBox *combo = referenceComboOf(selector("onActionId"));
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    // The link is added beside "isOn", which has to outlast both writes.
    EXPECT_EQ(stored().payload, (Json{{"isOn", true}, {"onActionId", "a2"}}));
    EXPECT_EQ(referenceHintOf(selector("onActionId"))->text(), QStringLiteral("Selected: Paste"));
    // Looked up again after the write, so the test doesn't depend on the inspector keeping the
    // same widget.
    combo = referenceComboOf(selector("onActionId"));
    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);
    // The none item removes the key; an empty id left under it would still look like a link.
    EXPECT_EQ(stored().payload, (Json{{"isOn", true}}));
}

// The opacity a widget is drawn with: its opacity effect's, if it has one.
double drawnOpacity(const QWidget &widget)
{
    // The cast gives null both for no effect and for an effect of another kind, and either way the
    // widget counts as fully drawn. A disabled effect doesn't fade, so its opacity is ignored.
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget.graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

TEST_F(ActionReferencesTest, AChipDroppedOnASelectorWritesItsIdAtOnce)
{
    open(sampleProfile({toggleAction(), sampleAction("a2", "Paste")}), 0);
    // A chip of an action outside the candidates: the id is written all the same.
    ActionReferenceShortcutChip chip(sampleAction("far", "Elsewhere"), {});
    chip.show();
    EXPECT_EQ(chip.cursor().shape(), Qt::OpenHandCursor);
    std::optional<std::string> carried;
    double fadedTo = 1;
    int drags = 0;
    // Takes the place of the real drag and is called in the middle of the mouse move, so what
    // holds during a drag can be checked inside it.
    chip.setStartDrag([&](QWidget *source, QMimeData *data, const QPixmap &image, QPoint hotSpot) {
        // The start function owns the data it is given and has to free it.
        std::unique_ptr<QMimeData> owned(data);
        ++drags;
        EXPECT_EQ(source, &chip);
        EXPECT_FALSE(image.isNull());
        // The hot spot is where the button went down, not where the pointer was when the drag
        // began.
        EXPECT_EQ(hotSpot, QPoint(10, 10));
        // Read here because the fade lasts as long as this call: 0.45 inside it, back to 1.0 once
        // it has returned.
        fadedTo = drawnOpacity(chip);
        carried = data->data(QString::fromLatin1(actionReferenceMimeType)).toStdString();
        ActionReferenceSelector *target = selector("offActionId");
        const DragResult result = dragOnto(referenceDropBoxOf(target), *data);
        EXPECT_TRUE(result.enterAccepted);
        EXPECT_TRUE(result.dropAccepted);
        // Written before the drag has even ended.
        EXPECT_EQ(stored().payload, (Json{{"offActionId", "far"}}));
    });
    QTest::mousePress(&chip, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&chip, QPoint(40, 12));
    // The button is still down after the first drag has ended, and this further move must not
    // start a second one.
    QTest::mouseMove(&chip, QPoint(60, 14));
    QTest::mouseRelease(&chip, Qt::LeftButton, {}, QPoint(60, 14));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(fadedTo, 0.45);
    EXPECT_EQ(drawnOpacity(chip), 1.0);
    EXPECT_EQ(carried, sampleAction("far", "Elsewhere").toJson().dump());
    // Not a candidate: the selector shows the none item and the hint while the key holds the id.
    EXPECT_EQ(referenceComboOf(selector("offActionId"))->currentIndex(), 0);
    EXPECT_EQ(referenceHintOf(selector("offActionId"))->text(),
              QStringLiteral("Drag an action here or choose it from the list."));
}

TEST_F(ActionReferencesTest, ADisabledActionIsRefusedWithNoHighlight)
{
    open(sampleProfile({toggleAction(), sampleAction("a2", "Paste")}), 0);
    ActionReferenceSelector *target = selector("onActionId");
    std::unique_ptr<QMimeData> off(actionReferenceMimeData(disabled(sampleAction("a2", "Paste"))));
    const DragResult refused = dragOnto(referenceDropBoxOf(target), *off);
    EXPECT_FALSE(refused.enterAccepted);
    // A lit box would promise a drop that is going to be refused.
    EXPECT_FALSE(referenceLitOf(target));
    // Even a drop sent without an accepted enter writes nothing.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, off.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(referenceDropBoxOf(target), &drop);
    EXPECT_TRUE(changes.empty());

    // An enabled one lights the box while it hovers, and the light goes when it leaves.
    std::unique_ptr<QMimeData> on(actionReferenceMimeData(sampleAction("a2", "Paste")));
    // Stops before the drop, so the box can be seen lit and then left again with nothing written.
    EXPECT_TRUE(dragOnto(referenceDropBoxOf(target), *on, false).enterAccepted);
    EXPECT_TRUE(referenceLitOf(target));
    QDragLeaveEvent leave;
    QApplication::sendEvent(referenceDropBoxOf(target), &leave);
    EXPECT_FALSE(referenceLitOf(target));
    EXPECT_TRUE(changes.empty());
    // The border eases between its looks over 180 ms.
    auto *animation = referenceDropBoxOf(target)->findChild<QVariantAnimation *>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 180);
}

TEST_F(ActionReferencesTest, ChipsOfOneLabelAreToldApartByWhatTheyHold)
{
    // A second part after the dot tells chips of one label apart: the hotkey for a keystroke, the
    // file name without its folders for a launched program. An action that holds neither shows its
    // label alone.
    const struct
    {
        ActionDefinition action;
        QString shown;
    } rows[] = {
        {ActionDefinition{.id = "c", .label = "Hotkey", .payload = {{"value", "ctrl+c"}}}, "Hotkey · ctrl+c"},
        {ActionDefinition{.id = "v", .label = "Hotkey", .payload = {{"value", "ctrl+v"}}}, "Hotkey · ctrl+v"},
        {ActionDefinition{
             .id = "o", .label = "Open", .kind = ActionKind::appLaunch, .payload = {{"path", "C:\\Tools\\calc.exe"}}},
         "Open · calc.exe"},
        {ActionDefinition{.id = "e", .label = "Empty", .kind = ActionKind::toggle}, "Empty"},
    };
    for (const auto &row : rows) {
        ActionReferenceShortcutChip chip(row.action, {});
        EXPECT_EQ(chip.accessibleName(), row.shown);
    }
}

TEST_F(ActionReferencesTest, ChipDoubleClickHandsOverTheActionAndASingleClickDoesNothing)
{
    std::vector<std::string> handed;
    ActionReferenceShortcutChip chip(sampleAction("a2", "Paste"),
                                     [&](const ActionDefinition &action) { handed.push_back(action.id); });
    int drags = 0;
    chip.setStartDrag([&](QWidget *, QMimeData *data, const QPixmap &, QPoint) {
        // The data belongs to this function even when the test just counts drags, so it is deleted
        // here.
        delete data;
        ++drags;
    });
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_TRUE(handed.empty());
    QTest::mouseDClick(&chip, Qt::LeftButton);
    // Exactly one entry: the clicks a double click is made of may not hand the action over a
    // second time.
    EXPECT_EQ(handed, std::vector<std::string>{"a2"});
    // Pressing without moving must not count as the start of a drag.
    EXPECT_EQ(drags, 0);
}

} // namespace
} // namespace bruneld::test
