/*
 * Checks how the action editor dialog turns its few fields into an ActionDefinition and back.
 * actionDialogPayloadText fills the payload field from an action, and saveActionDialog trims the
 * fields, refuses bad ones and merges the rest into the old action, or builds a new action when
 * there is none. Most tests therefore make a round trip: take the values the dialog would open
 * with, change one or two, save, and compare the result with the old action. Payloads are often
 * compared as dumped text, so the order of their keys is part of the check.
 */
#include "features/host/presentation/action_editor/action_editor_dialog_save.h"

#include "features/host/view_models/action_templates.h"

#include <gtest/gtest.h>

#include <regex>

namespace bruneld::test {
namespace {

bool isFreshActionId(const std::string &id)
{
    // regex_match has to cover the whole id, so kept ids such as "act-rich" or "empty-slot-7"
    // can't pass for fresh ones.
    return std::regex_match(id, std::regex("act-[0-9a-f]{8}"));
}

// One kind's expected label, and the payloads it writes for a filled and for a blank field.
struct KindRow
{
    ActionKind kind;
    std::string_view label;
    Json written;      // from the text "  x  "
    Json writtenEmpty; // from a blank text
    // Timer and periodic override this with "5", because a save refuses "x" where a whole number
    // is needed.
    std::string typed = "x";
};

TEST(ActionEditorDialogSave, EveryKindHasItsLabelAndWrittenPayload)
{
    const Json none = Json::object();
    const std::vector<KindRow> rows = {
        {ActionKind::keystroke, "Key combination", {{"value", "x"}}, none},
        {ActionKind::shell, "Shell command", {{"command", "x"}}, {{"command", ""}}},
        {ActionKind::appLaunch, "Executable path", {{"path", "x"}}, {{"path", ""}}},
        {ActionKind::macro, "Macro definition", {{"value", "x"}}, none},
        {ActionKind::toggle, "Toggle target", {{"value", "x"}}, none},
        {ActionKind::volume, "Configuration value", {{"value", "x"}}, none},
        {ActionKind::volumeKnob, "Knob default action", {{"value", "x"}}, none},
        {ActionKind::lcdTicker,
         "Scrolling text",
         {{"source", "custom"}, {"text", "x"}},
         {{"source", "custom"}, {"text", ""}}},
        // Under the keys the host reads, as numbers.
        {ActionKind::timer, "Duration (sec)", {{"duration", 5}}, none, "5"},
        {ActionKind::periodic, "Interval (min)", {{"interval", 5}}, none, "5"},
        {ActionKind::webAccess, "URL", {{"url", "x"}}, {{"url", ""}}},
        {ActionKind::scraping, "URL", {{"url", "x"}}, {{"url", ""}}},
        {ActionKind::profileSwitch, "Configuration value", {{"value", "x"}}, none},
        {ActionKind::taskSwitch, "Configuration value", {{"value", "x"}}, none},
        {ActionKind::sensorAction, "Configuration value", {{"value", "x"}}, none},
        {ActionKind::handSignAction, "Configuration value", {{"value", "x"}}, none},
        {ActionKind::system, "System operation", {{"operation", "x"}}, {{"operation", ""}}},
        {ActionKind::text, "Text to type", {{"text", "x"}}, {{"text", ""}}},
        {ActionKind::media, "Media action", {{"operation", "x"}}, {{"operation", ""}}},
        {ActionKind::audio, "Audio mode", {{"mode", "x"}, {"path", ""}}, {{"mode", ""}, {"path", ""}}},
        {ActionKind::mouse, "Mouse action", {{"operation", "x"}, {"amount", 1}}, {{"operation", ""}, {"amount", 1}}},
        {ActionKind::randomAction, "Random task definition", {{"value", "x"}}, none},
        {ActionKind::hotkeySwitch, "ON/OFF hotkeys", {{"value", "x"}}, none},
        {ActionKind::folder, "Target profile id", {{"value", "x"}}, none},
        {ActionKind::previousPage, "Previous page", {{"value", "x"}}, none},
        {ActionKind::nextPage, "Next page", {{"value", "x"}}, none},
        {ActionKind::pageJump, "Target profile id", {{"value", "x"}}, none},
        {ActionKind::pageIndicator, "Indicator label", {{"value", "x"}}, none},
        {ActionKind::keyLogic, "Tap action id", {{"value", "x"}}, none},
    };
    // Fails when a kind is added without a row here, so its label and payload key can't go
    // unchecked.
    ASSERT_EQ(rows.size(), actionKindCount);
    for (const KindRow &row : rows) {
        // The names are indexed by the enum's value and so must stand in the order of its
        // enumerators.
        SCOPED_TRACE(std::string(EnumTraits<ActionKind>::names[std::size_t(row.kind)]));
        EXPECT_EQ(actionDialogPayloadLabel(row.kind), row.label);
        // The blanks around the text must be gone from the payload: "  5  " for a timer is written
        // as the number 5.
        const auto saved =
            saveActionDialog(std::nullopt, {.label = "L", .kind = row.kind, .payloadText = "  " + row.typed + "  "});
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->payload.dump(), row.written.dump()) << "key order matters too";
        // A blank text has two outcomes. Keystroke leaves its key out and gives {}, while shell
        // keeps it as {"command": ""}. Mouse still gets its amount of 1 and audio its empty path.
        EXPECT_EQ(actionDialogPayload(row.kind, " ").dump(), row.writtenEmpty.dump());
        // The field opens with what a save wrote.
        EXPECT_EQ(actionDialogPayloadText(*saved), row.typed);
    }
}

TEST(ActionEditorDialogSave, NewActionIsBuiltFromTheDialogAlone)
{
    // Without an old action, whatever the dialog has no field for must come from defaults: the
    // accent, the enabled flag and the haptic pattern.
    const auto saved = saveActionDialog(std::nullopt, {.label = "  Calc ",
                                                       .subtitle = " tool ",
                                                       .kind = ActionKind::appLaunch,
                                                       .iconCodePoint = actionKindIcon(ActionKind::appLaunch),
                                                       .payloadText = "calc.exe"});
    ASSERT_TRUE(saved);
    // The id differs from save to save, so its form is checked and not its value.
    EXPECT_TRUE(isFreshActionId(saved->id)) << saved->id;
    EXPECT_EQ(saved->label, "Calc");
    EXPECT_EQ(saved->subtitle, "tool");
    EXPECT_EQ(saved->kind, ActionKind::appLaunch);
    EXPECT_EQ(saved->iconCodePoint, actionKindIcon(ActionKind::appLaunch));
    EXPECT_EQ(saved->accentValue, 0xFF1456D9);
    EXPECT_TRUE(saved->isEnabled);
    EXPECT_EQ(saved->payload, (Json{{"path", "calc.exe"}}));
    EXPECT_EQ(saved->hapticPattern, HapticPattern::press);
    // One expression for three optionals: it fails if a new action has a gesture link, an image or
    // an animation set.
    EXPECT_FALSE(saved->onDoubleTapActionId || saved->imagePath || saved->rivePath);

    // Equal input must still give two ids, since an id made from the label would clash for two
    // actions of one name.
    EXPECT_NE(saveActionDialog(std::nullopt, {.label = "A"})->id, saveActionDialog(std::nullopt, {.label = "A"})->id);
    // The label is trimmed before the check, so blanks count as no label and the save is refused
    // even with a good payload.
    EXPECT_FALSE(saveActionDialog(std::nullopt, {.label = "   ", .payloadText = "calc.exe"}));
}

// A keystroke with something in almost every place a save could lose. Its payload holds the hotkey
// in three forms, "keys", "value" and "sequence", with a span before and after them, so a test can
// see which forms go and whether the rest keeps its order.
ActionDefinition richKeystroke()
{
    return ActionDefinition{.id = "act-rich",
                            .label = "Copy",
                            .subtitle = "clip",
                            .kind = ActionKind::keystroke,
                            .iconCodePoint = 0xe14d,
                            .accentValue = 0xFF326DFF,
                            .isEnabled = true,
                            .payload = {{"rowSpan", 2},
                                        {"keys", Json::array({"ctrl", "c"})},
                                        {"value", "ctrl+c"},
                                        {"sequence", "a,b"},
                                        {"columnSpan", 3}},
                            .onDoubleTapActionId = "act-other",
                            .onSwipeUpActionId = "act-up",
                            .imagePath = "/pics/copy.png",
                            .rivePath = "/anim/copy.riv",
                            .hapticPattern = HapticPattern::heavy};
}

// What the dialog holds right after it opens on the action. The payload text comes from the same
// function the dialog's field relies on, so saving these values is an edit in which nothing was
// typed.
ActionDialogValues unchangedValues(const ActionDefinition &action)
{
    return {.label = action.label,
            .subtitle = action.subtitle,
            .kind = action.kind,
            .iconCodePoint = action.iconCodePoint,
            .payloadText = actionDialogPayloadText(action)};
}

// Each action carries data that has no field in the dialog, such as the macro's tasks, the key
// logic's routes, the audio path and the mouse amount. The macro has no "value", so its field
// opens empty, and an empty field must not wipe the tasks.
TEST(ActionEditorDialogSave, AnUnchangedEditKeepsWhatTheDialogDoesNotShow)
{
    ActionDefinition macro{.id = "act-macro",
                           .label = "Build",
                           .kind = ActionKind::macro,
                           .payload = {{"tasks", Json::array({{{"kind", "text"}, {"text", "hi"}}})}, {"rowSpan", 2}},
                           .imagePath = "/pics/m.png",
                           .hapticPattern = HapticPattern::pull};
    ActionDefinition keyLogic{.id = "act-kl",
                              .label = "Wheel",
                              .kind = ActionKind::keyLogic,
                              .payload = {{"value", "act-tap"}, {"routes", {{"clockwise", "act-cw"}}}},
                              .onLongPressActionId = "act-long"};
    ActionDefinition audio{.id = "act-audio",
                           .label = "Rec",
                           .kind = ActionKind::audio,
                           .payload = {{"mode", "record"}, {"path", "/rec.wav"}},
                           .rivePath = "/a.riv"};
    ActionDefinition mouse{.id = "act-mouse",
                           .label = "Scroll",
                           .kind = ActionKind::mouse,
                           .payload = {{"operation", "scrollUp"}, {"amount", 5}}};
    // A sequence-only keystroke: the field opens empty, so nothing replaces the sequence.
    ActionDefinition sequence = richKeystroke();
    // Replaces the whole payload, so the "value" and "keys" of the rich keystroke are gone. A
    // "value" left in would fill the field and the case would no longer be about an empty one.
    sequence.payload = {{"rowSpan", 2}, {"sequence", "ctrl+k,ctrl+c"}};
    for (const ActionDefinition &action : {sequence, macro, keyLogic, audio, mouse}) {
        SCOPED_TRACE(action.id);
        const auto saved = saveActionDialog(action, unchangedValues(action));
        ASSERT_TRUE(saved);
        // The whole action is compared, id and gesture links included, so a field that a save
        // forgets to copy shows up here.
        EXPECT_EQ(*saved, action);
    }
}

TEST(ActionEditorDialogSave, AnEditWritesOnlyItsOwnKeyIntoTheOldPayload)
{
    ActionDialogValues values = unchangedValues(richKeystroke());
    values.payloadText = " ctrl+y ";
    values.label = " Redo ";
    // Of the five old keys, "keys" and "sequence" go, and "value" is overwritten where it stood,
    // between the two spans. Appending it at the end would fail the comparison of the dumps.
    const auto saved = saveActionDialog(richKeystroke(), values);
    ASSERT_TRUE(saved);
    // A typed hotkey wins over the older key forms, as in the inspector.
    EXPECT_EQ(saved->payload.dump(), (Json{{"rowSpan", 2}, {"value", "ctrl+y"}, {"columnSpan", 3}}).dump());
    EXPECT_EQ(saved->label, "Redo");
    EXPECT_EQ(saved->imagePath, "/pics/copy.png");
    EXPECT_EQ(saved->onDoubleTapActionId, "act-other");
    EXPECT_EQ(saved->hapticPattern, HapticPattern::heavy);

    // An empty text drops "value" only.
    ActionDefinition timer{.id = "act-t",
                           .label = "T",
                           .kind = ActionKind::timer,
                           .payload = {{"value", "60"}, {"columnSpan", 2}, {"sound", "bell"}}};
    // The values are taken anew for each action. Those of the keystroke would carry its kind along
    // and turn this edit into a change of kind.
    values = unchangedValues(timer);
    values.payloadText = "  ";
    // A blank duration removes the old "value" and writes no "duration" in its place; the sound
    // and the span stay.
    EXPECT_EQ(saveActionDialog(timer, values)->payload, (Json{{"columnSpan", 2}, {"sound", "bell"}}));

    // The fillers of audio and mouse go in only where absent.
    ActionDefinition mouse{.id = "act-m", .label = "M", .kind = ActionKind::mouse, .payload = {{"amount", 4}}};
    values = unchangedValues(mouse);
    values.payloadText = "click";
    // A new mouse action gets an amount of 1, but the 4 already there must survive. Its key also
    // keeps its place ahead of the added "operation".
    EXPECT_EQ(saveActionDialog(mouse, values)->payload, (Json{{"amount", 4}, {"operation", "click"}}));
}

// A change of kind doesn't merge. The payload is built anew for the new kind, then the two spans
// are added behind it, because they belong to the tile and not to the kind. The keystroke's
// "keys", "value" and "sequence" all go.
TEST(ActionEditorDialogSave, AKindChangeBuildsTheNewPayloadAndKeepsTheSpan)
{
    ActionDialogValues values = unchangedValues(richKeystroke());
    values.kind = ActionKind::shell;
    // The icon travels in the values beside the kind. Left alone it would still be the keystroke's
    // 0xe14d.
    values.iconCodePoint = actionKindIcon(ActionKind::shell);
    values.payloadText = "ls";
    const auto saved = saveActionDialog(richKeystroke(), values);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->kind, ActionKind::shell);
    EXPECT_EQ(saved->payload.dump(), (Json{{"command", "ls"}, {"rowSpan", 2}, {"columnSpan", 3}}).dump());
    EXPECT_EQ(saved->iconCodePoint, actionKindIcon(ActionKind::shell));
    // What lies outside the payload is still the old action's: it keeps its id, so links to it
    // hold, as well as its accent and animation.
    EXPECT_EQ(saved->id, "act-rich");
    EXPECT_EQ(saved->accentValue, 0xFF326DFF);
    EXPECT_EQ(saved->rivePath, "/anim/copy.riv");
}

// The text has to be read from the key that a save of this kind writes. Taking the payload's first
// entry would show the span 2 for the first row, or "custom" for the ticker, and the next save
// would then write that into the wrong key.
TEST(ActionEditorDialogSave, PayloadTextOpensAsTheKeyASaveWrites)
{
    struct Row
    {
        const char *name;
        ActionKind kind;
        Json payload;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"keystroke with a span first", ActionKind::keystroke, {{"rowSpan", 2}, {"value", "ctrl+z"}}, "ctrl+z"},
        {"keystroke with only a span", ActionKind::keystroke, {{"rowSpan", 2}}, ""},
        {"lcdTicker reads text, not source", ActionKind::lcdTicker, {{"source", "custom"}, {"text", "hi"}}, "hi"},
        {"mouse reads operation", ActionKind::mouse, {{"amount", 1}, {"operation", "leftClick"}}, "leftClick"},
        {"a number as its text", ActionKind::timer, {{"duration", 90}}, "90"},
        {"empty payload", ActionKind::shell, Json::object(), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An action with just a kind and a payload is enough, because the text depends on nothing
        // else here.
        EXPECT_EQ(actionDialogPayloadText(ActionDefinition{.kind = row.kind, .payload = row.payload}), row.text);
    }
}

// The limits are inclusive and differ at the low end: 0 seconds is accepted, 0 minutes is not. A
// blank timer is no problem, as it just leaves the duration out. Shell has no number rule, so
// "ten" passes there and fails for a timer.
TEST(ActionEditorDialogSave, ATimersSecondsAndATasksMinutesMustBeWholeNumbersInRange)
{
    const struct
    {
        ActionKind kind;
        const char *text;
        std::string problem;
    } rows[] = {
        {ActionKind::timer, "90", ""},
        {ActionKind::timer, "0", ""},
        {ActionKind::timer, "", ""},
        {ActionKind::timer, "ten", "Enter a whole number of seconds, 0 to 86400."},
        {ActionKind::timer, "86401", "Enter a whole number of seconds, 0 to 86400."},
        {ActionKind::timer, "-1", "Enter a whole number of seconds, 0 to 86400."},
        {ActionKind::periodic, "15", ""},
        {ActionKind::periodic, "0", "Enter a whole number of minutes, 1 to 35791."},
        {ActionKind::periodic, "1.5", "Enter a whole number of minutes, 1 to 35791."},
        {ActionKind::shell, "ten", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(name(row.kind)) + " " + row.text);
        EXPECT_EQ(actionDialogPayloadProblem(row.kind, row.text), row.problem);
        // The message and the save must agree: a save yields an action exactly when the problem
        // text is empty. Otherwise the dialog could refuse to save without saying why.
        EXPECT_EQ(saveActionDialog(std::nullopt, {.label = "L", .kind = row.kind, .payloadText = row.text}).has_value(),
                  row.problem.empty())
            << "a save with a problem is refused";
    }
    // An earlier "value" goes once the field is saved.
    const ActionDefinition old{.id = "act-t", .label = "T", .kind = ActionKind::timer, .payload = {{"value", "5"}}};
    ActionDialogValues values = unchangedValues(old);
    values.payloadText = "30";
    // The text "5" under "value" gives way to the number 30 under "duration". Both together would
    // leave two durations in one payload.
    EXPECT_EQ(saveActionDialog(old, values)->payload, (Json{{"duration", 30}}));
}

TEST(ActionEditorDialogSave, AnEditedPlaceholderBecomesARealActionWithAFreshId)
{
    // The slot's id and its disabled state belong to the empty place and may not pass to the
    // action made from it, or the saved action would stay switched off.
    const ActionDefinition placeholder{.id = "empty-slot-7", .kind = ActionKind::toggle, .isEnabled = false};
    const auto saved =
        saveActionDialog(placeholder, {.label = "Mute", .kind = ActionKind::toggle, .payloadText = "mic"});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(isFreshActionId(saved->id)) << saved->id;
    EXPECT_TRUE(saved->isEnabled);
    EXPECT_EQ(saved->payload, (Json{{"value", "mic"}}));
}

// The knob is listed when it is the current kind and the second argument is true. In that case it
// comes behind keyLogic, the last of the regular kinds, so the order of the others doesn't shift.
TEST(ActionEditorDialogSave, VolumeKnobIsOfferedLastOnlyWhileCurrent)
{
    const auto regular = actionDialogKinds(ActionKind::appLaunch, true);
    EXPECT_EQ(regular.size(), actionKindCount - 1);
    EXPECT_EQ(std::count(regular.begin(), regular.end(), ActionKind::volumeKnob), 0);
    EXPECT_EQ(regular.front(), ActionKind::keystroke);
    EXPECT_EQ(regular.back(), ActionKind::keyLogic);

    const auto legacy = actionDialogKinds(ActionKind::volumeKnob, true);
    EXPECT_EQ(legacy.size(), actionKindCount);
    EXPECT_EQ(legacy.back(), ActionKind::volumeKnob);
    // The second argument alone brings the list back to one short of all kinds, though the knob is
    // current.
    EXPECT_EQ(actionDialogKinds(ActionKind::volumeKnob, false).size(), actionKindCount - 1);
}

} // namespace
} // namespace bruneld::test
