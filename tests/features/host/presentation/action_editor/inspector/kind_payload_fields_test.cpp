/*
 * Checks what the inspector's form shows and writes for an action's payload, working on the list
 * of form elements without any widget. A Form builds the elements for one kind and payload and
 * catches the writes its controls make. The tests then compare its lines, or look up a control,
 * call its callback as typing or picking would, and compare the whole payload that results. Most
 * cases are table rows, so a new rule usually needs only a new row. The last test checks the list
 * of mouse operations that the mouse form draws on.
 */
#include "features/host/presentation/action_editor/inspector/kind_payload_fields.h"

#include "features/host/presentation/action_editor/macro/mouse_operation_choices.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// One kind's form over a payload, with every write applied by the one rule to that payload.
struct Form
{
    // The write callback captures this and the controls keep using it after construction, so a
    // Form must stay where it was built: a copied or moved one would still write into the original
    // object.
    Form(ActionKind kind, Json payload, std::vector<Profile> profiles = {})
        : action{.id = "a1", .label = "A", .kind = kind, .payload = std::move(payload)}
    {
        // The context ends with the constructor, while the tests call the controls' callbacks
        // later. The elements must therefore own whatever they need from it, such as the write
        // function.
        KindFieldContext context{.strings = AppStrings(AppLanguage::english),
                                 .profiles = std::move(profiles),
                                 .write =
                                     [this](std::string key, std::optional<Json> value, PayloadEntryOptions options) {
                                         // Stores the whole resulting payload, not just the
                                         // changed entry. The result is not put back into action,
                                         // so each write starts again from the payload given to
                                         // the constructor and two writes in a row do not add up.
                                         written = updatePayloadEntry(action, key, std::move(value), options).payload;
                                         ++writes;
                                     },
                                 .pathField =
                                     [](QString caption, QString path, std::string key) {
                                         // Builds a plain field with an empty change callback, so
                                         // typing into it writes nothing. The key goes into the
                                         // object name, whose "path:" prefix is how shown()
                                         // recognises the field.
                                         InspectorElement element = InspectorElement::field(caption, path, {});
                                         element.objectName = QStringLiteral("path:") + QString::fromStdString(key);
                                         return element;
                                     }};
        elements = kindPayloadFields(context, action);
    }

    // "Caption=shown" per control ("note:" for notes, "[n]" after a dropdown's items, "path" for
    // a path field).
    std::vector<std::string> shown() const
    {
        // Gives one line per element, in form order. A volume form with an empty payload gives
        // "Volume Action=up [3]" and then "Repeat Count=1".
        std::vector<std::string> lines;
        for (const InspectorElement &element : elements) {
            std::string line;
            switch (element.type) {
            case InspectorElement::Type::note:
                // Long notes are cut to 24 characters, so the tables hold "Alternates between two
                // l". A shorter note such as "Cannot send: no keys" comes out whole, which also
                // proves that no text follows it.
                line = "note:" + element.caption.left(24).toStdString();
                break;
            case InspectorElement::Type::dropdown:
                // Prints the stored value, not the label the user reads: a dropdown set to the
                // profile named "Game" shows its id, p2.
                line = element.caption.toStdString() + "=" + element.value.toStdString() + " ["
                       + std::to_string(element.items.size()) + "]";
                break;
            default:
                // Adds no prefix of its own, so "reference:" and "sequenceStrip" in the expected
                // lines are part of the captions themselves.
                line = element.caption.toStdString() + "=" + element.value.toStdString();
                if (element.objectName.startsWith(QStringLiteral("path:")))
                    line += " (path)";
                break;
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Returns the first element with exactly this caption, or null if there is none. The pointer
    // leads into elements and is valid only as long as the Form is.
    const InspectorElement *control(const QString &caption) const
    {
        for (const InspectorElement &element : elements) {
            if (element.caption == caption)
                return &element;
        }
        return nullptr;
    }

    ActionDefinition action;
    std::vector<InspectorElement> elements;
    // Empty until a control writes, which lets a test tell "wrote an empty payload" from "wrote
    // nothing".
    std::optional<Json> written;
    // Needed beside written, which keeps its last value and so cannot show whether a later
    // callback wrote again.
    int writes = 0;
};

using Lines = std::vector<std::string>;

TEST(KindPayloadFields, HotkeyFieldsSayWhatTheyCannotSend)
{
    // 150 times "a+" makes 300 characters, and cutting to 299 drops the last "+". That leaves 150
    // keys with a key on both sides of every "+", so the only complaint left is the number of
    // keys.
    std::string long300;
    while (long300.size() < 300)
        long300 += "a+";
    long300.resize(299);
    // The cases also fix some finer points. "ctrl+plus" is fine because the plus key has a name of
    // its own, while a trailing "+" is an error. The two hotkeySwitch rows share one payload to
    // show that a bad OFF hotkey puts no note on the ON field.
    const struct
    {
        ActionKind kind;
        Json payload;
        // Names the field whose note is looked for, which need not be the entry at fault: with
        // only "keys" stored, the field for "value" shows those keys and carries their note.
        const char *key;
        QString expected; // empty: no note
    } rows[] = {
        {ActionKind::keystroke, {{"value", "ctrl+shift+p"}}, "value", {}},
        {ActionKind::keystroke, {{"value", "ctrl+plus"}}, "value", {}},
        {ActionKind::keystroke,
         {{"value", "ctrl+ctrl+"}},
         "value",
         "Cannot send: a \"+\" without a key on one side. A press of this tile fails until the keys are corrected."},
        {ActionKind::keystroke,
         {{"value", long300}},
         "value",
         "Cannot send: more than 32 keys. A press of this tile fails until the keys are corrected."},
        {ActionKind::keystroke,
         {{"value", "ctrl+bogus"}},
         "value",
         "Cannot send: unknown key \"bogus\". A press of this tile fails until the keys are corrected."},
        {ActionKind::keystroke,
         {{"keys", "bogus"}},
         "value",
         "Cannot send: unknown key \"bogus\". A press of this tile fails until the keys are corrected."},
        // A recorded sequence is what a press sends.
        {ActionKind::keystroke, {{"value", "bogus"}, {"sequence", "up,a"}}, "value", {}},
        {ActionKind::hotkeySwitch,
         {{"onKeys", "alt+tab"}, {"offKeys", "+x"}},
         "offKeys",
         "Cannot send: a \"+\" without a key on one side. A press of this tile fails until the keys are corrected."},
        {ActionKind::hotkeySwitch, {{"onKeys", "alt+tab"}, {"offKeys", "+x"}}, "onKeys", {}},
    };
    for (const auto &row : rows) {
        const Form form(row.kind, row.payload);
        const InspectorElement *note = nullptr;
        // The object name ends in the field's key, so a form with two hotkey fields has a separate
        // note for each.
        for (const InspectorElement &element : form.elements)
            if (element.objectName == QStringLiteral("hotkeyProblem-") + QLatin1String(row.key))
                note = &element;
        // Without a note an empty string is compared, which equals the rows' {} because Qt treats
        // null and empty strings as equal.
        EXPECT_EQ(note ? note->caption : QString(), row.expected) << row.payload.dump();
    }
}

TEST(KindPayloadFields, ShowsWhenAbsent)
{
    // An absent entry shows a default, such as 60 seconds for a timer or "up" for the volume. An
    // unknown choice is shown as stored and adds no item: the ticker source "other" appears with
    // the usual three items, and none of the rows that belong to a known source.
    const struct
    {
        ActionKind kind;
        // Some payloads are odd on purpose. The text "true" for isOn shows as false, since only a
        // real boolean counts; " tap " and " cards " are read without their spaces; a sequence of
        // one space counts as none; and a repeat of 3.0 is shown as "3.0", not rounded.
        Json payload;
        // Lists the whole form in order, so an extra, missing or moved control fails the row. For
        // keystroke it also fixes which entry wins: with both "keys" and "value" stored, "value"
        // is shown.
        Lines expected;
    } rows[] = {
        {ActionKind::keystroke, Json::object(), {"Key Combination=", "note:Cannot send: no keys"}},
        {ActionKind::keystroke, {{"keys", "ctrl+v"}}, {"Key Combination=ctrl+v"}},
        {ActionKind::keystroke, {{"keys", "ctrl+v"}, {"value", "alt+f4"}}, {"Key Combination=alt+f4"}},
        {ActionKind::keystroke, {{"sequence", "up,a"}}, {"Key Combination=", "sequenceStrip="}},
        {ActionKind::keystroke, {{"sequence", " "}}, {"Key Combination=", "note:Cannot send: no keys"}},
        {ActionKind::shell, Json::object(), {"Shell Command="}},
        {ActionKind::appLaunch, Json::object(), {"Executable Path= (path)"}},
        {ActionKind::toggle,
         Json::object(),
         {"note:Alternates between two l", "reference:ON Action=", "reference:OFF Action=", "Initial State=false [2]"}},
        {ActionKind::toggle,
         {{"isOn", true}},
         {"note:Alternates between two l", "reference:ON Action=", "reference:OFF Action=", "Initial State=true [2]"}},
        {ActionKind::toggle,
         {{"isOn", "true"}},
         {"note:Alternates between two l", "reference:ON Action=", "reference:OFF Action=", "Initial State=false [2]"}},
        {ActionKind::volume, Json::object(), {"Volume Action=up [3]", "Repeat Count=1"}},
        {ActionKind::volume, {{"repeat", 3.0}}, {"Volume Action=up [3]", "Repeat Count=3.0"}},
        {ActionKind::volumeKnob,
         Json::object(),
         {"note:Legacy action. Use Volum", "Step Count Per Turn=2", "Tap Action=mute [3]"}},
        {ActionKind::lcdTicker,
         Json::object(),
         {"Ticker Source=custom [3]", "Scrolling Text=", "Scroll Speed=32", "Separator=   •   ",
          "Scroll Direction=left [2]", "reference:Tap Action (Optional)="}},
        {ActionKind::lcdTicker,
         {{"source", "market"}},
         {"Ticker Source=market [3]", "note:Uses the controller app'", "Ticker Symbols (comma separated)=7203.T,8306.T",
          "Fallback Tape (shown if API is disabled or fails)=", "Scroll Speed=32", "Separator=   •   ",
          "Scroll Direction=left [2]", "reference:Tap Action (Optional)="}},
        {ActionKind::lcdTicker,
         {{"source", "rss"}},
         {"Ticker Source=rss [3]", "RSS Feed URLs (one per line)=", "Refresh Minutes=15", "Scroll Speed=32",
          "Separator=   •   ", "Scroll Direction=left [2]", "reference:Tap Action (Optional)="}},
        {ActionKind::lcdTicker,
         {{"source", "other"}},
         {"Ticker Source=other [3]", "Scroll Speed=32", "Separator=   •   ", "Scroll Direction=left [2]",
          "reference:Tap Action (Optional)="}},
        {ActionKind::timer,
         Json::object(),
         {"Duration (Seconds)=60", "Timer Label (Optional)=", "When 0 is reached=auto [2]",
          "reference:Run Action When Finished (Optional)="}},
        {ActionKind::timer,
         {{"resetMode", " tap "}},
         {"Duration (Seconds)=60", "Timer Label (Optional)=", "When 0 is reached=tap [2]",
          "reference:Run Action When Finished (Optional)="}},
        {ActionKind::periodic, Json::object(), {"Interval (Minutes)=5", "Task Label (Optional)="}},
        {ActionKind::webAccess, Json::object(), {"URL=https://"}},
        {ActionKind::scraping,
         Json::object(),
         {"note:Show scraped text direct", "Display Mode=text [2]",
          "URL=", "CSS Selector=", "Refresh Seconds (0 = no auto refresh)=0"}},
        {ActionKind::scraping,
         {{"displayMode", " cards "}},
         {"note:Show scraped text direct", "Display Mode=cards [2]",
          "URL=", "CSS Selector=", "Item Selector (optional)=", "Refresh Seconds (0 = no auto refresh)=0"}},
        {ActionKind::profileSwitch, Json::object(), {"Target Profile ID="}},
        {ActionKind::taskSwitch, Json::object(), {"note:Cycles to the next deskt"}},
        {ActionKind::sensorAction, Json::object(), {"Sensor Value="}},
        {ActionKind::handSignAction, {{"value", 12}}, {"Hand Sign Value=12"}},
        {ActionKind::system, Json::object(), {"System Operation=lock [5]"}},
        {ActionKind::system, {{"operation", "openPath"}}, {"System Operation=openPath [5]", "Path= (path)"}},
        {ActionKind::system, {{"operation", "closeApp"}}, {"System Operation=closeApp [5]", "Process Name="}},
        {ActionKind::text, Json::object(), {"Text To Type="}},
        {ActionKind::appLaunch, Json::object({{"path", "/bin/x"}}), {"Executable Path=/bin/x (path)"}},
        {ActionKind::media, Json::object(), {"Media Action=playPause [4]"}},
        {ActionKind::audio,
         Json::object(),
         {"Audio Mode=play [3]", "Audio File Path= (path)", "Player Process Name (for Stop)="}},
        {ActionKind::mouse, Json::object(), {"Mouse Action=leftClick [32]"}},
        {ActionKind::mouse, {{"operation", "moveUp"}}, {"Mouse Action=moveUp [32]", "Move Amount (px)=1"}},
        {ActionKind::mouse,
         {{"operation", "scrollLeft"}, {"amount", 9}},
         {"Mouse Action=scrollLeft [32]", "Scroll Amount=9"}},
        {ActionKind::mouse, {{"operation", "moveSideways"}}, {"Mouse Action=moveSideways [32]"}},
        {ActionKind::hotkeySwitch,
         Json::object(),
         {"note:Alternates between two k", "Hotkey When ON=", "note:Cannot send: no keys",
          "Hotkey When OFF=", "note:Cannot send: no keys", "Initial State=false [2]"}},
        {ActionKind::previousPage, Json::object(), {"note:Moves to the previous pr"}},
        {ActionKind::nextPage, Json::object(), {"note:Moves to the next profil"}},
        {ActionKind::pageIndicator, Json::object(), {"Indicator Style=short [2]"}},
    };
    for (const auto &row : rows) {
        const Form form(row.kind, row.payload);
        EXPECT_EQ(form.shown(), row.expected) << name(row.kind) << " " << row.payload.dump();
        // No callback has been called at this point, so any write counted here would come from
        // building the form, and merely selecting a tile would then change it.
        EXPECT_EQ(form.writes, 0) << name(row.kind) << ": nothing is written for what is only shown";
    }
}

TEST(KindPayloadFields, ProfileTargets)
{
    // Two profiles give dropdowns of three items, because the "Select a profile" entry comes
    // first.
    const std::vector<Profile> profiles{{.id = "p1", .name = "Desk"}, {.id = "p2", .name = "Game"}};
    const struct
    {
        ActionKind kind;
        const char *caption;
    } rows[] = {{ActionKind::profileSwitch, "Target Profile"},
                {ActionKind::folder, "Target Folder Profile"},
                {ActionKind::pageJump, "Target Page Profile"}};
    for (const auto &row : rows) {
        // The extra entry "other" has nothing to do with the field and must survive each write.
        Form form(row.kind, {{"value", "p2"}, {"other", 1}}, profiles);
        // Has to hold before elements[0] is used below: exactly one element, the dropdown with the
        // stored profile selected.
        ASSERT_EQ(form.shown(), Lines{std::string(row.caption) + "=p2 [3]"}) << row.caption;
        const InspectorElement &dropdown = form.elements[0];
        EXPECT_EQ(dropdown.items, profileItems(profiles));
        dropdown.onPicked(QStringLiteral("p1"));
        EXPECT_EQ(form.written, (Json{{"value", "p1"}, {"other", 1}}));
        // An empty string is the value of the "Select a profile" item. The write starts again from
        // the original payload with p2, so the result shows that "value" was removed and not
        // stored as empty text.
        dropdown.onPicked(QString());
        EXPECT_EQ(form.written, (Json{{"other", 1}})) << "Select a profile removes the key";
        const int before = form.writes;
        // No value at all differs from the empty string above: it means that no item was picked.
        // Only the counter can show this, as written still holds the previous result.
        dropdown.onPicked(std::nullopt);
        EXPECT_EQ(form.writes, before) << "a pick of no item writes nothing";
    }
    // The profiles follow in the order given, each with its id as value and its name as label.
    const std::vector<InspectorDropdownItem> expected{{QString(), QStringLiteral("Select a profile")},
                                                      {QStringLiteral("p1"), QStringLiteral("Desk")},
                                                      {QStringLiteral("p2"), QStringLiteral("Game")}};
    EXPECT_EQ(profileItems(profiles), expected);
}

TEST(KindPayloadFields, TypingWritesTheFieldsForm)
{
    // Numbers follow their field's own rule. The repeat count is held between 1 and 20, and text
    // that is not a number gives 1. Scrolling stops at 500. The timer takes -5 as typed but turns
    // "abc" into its default of 60. Hexadecimal is read too, so " 0xA " stores 10.
    const struct
    {
        const char *name;
        ActionKind kind;
        Json payload;
        const char *caption;
        // Surrounding space is trimmed before storing, even for the separator: typing its default
        // of a bullet between spaces stores the bullet alone. Line breaks inside a longer text
        // stay.
        const char *typed;
        // The whole payload after the write, so side effects count. An emptied URL removes its key
        // while an emptied separator stays as "". Typing a key combination drops "keys" and
        // "sequence" even when the value is unchanged, because a sequence left behind would be
        // what a press sends.
        Json expected;
    } rows[] = {
        {"repeat 0 stores 1", ActionKind::volume, Json::object(), "Repeat Count", "0", {{"repeat", 1}}},
        {"repeat 25 stores 20", ActionKind::volume, Json::object(), "Repeat Count", "25", {{"repeat", 20}}},
        {"repeat abc stores 1", ActionKind::volume, Json::object(), "Repeat Count", "abc", {{"repeat", 1}}},
        {"repeat emptied stores 1", ActionKind::volume, {{"repeat", 5}}, "Repeat Count", "", {{"repeat", 1}}},
        {"repeat hex", ActionKind::volume, Json::object(), "Repeat Count", " 0xA ", {{"repeat", 10}}},
        {"move 0 stores 1",
         ActionKind::mouse,
         {{"operation", "moveUp"}},
         "Move Amount (px)",
         "0",
         {{"operation", "moveUp"}, {"amount", 1}}},
        {"scroll 1000 stores 500",
         ActionKind::mouse,
         {{"operation", "scrollUp"}},
         "Scroll Amount",
         "1000",
         {{"operation", "scrollUp"}, {"amount", 500}}},
        {"duration -5 unbounded", ActionKind::timer, Json::object(), "Duration (Seconds)", "-5", {{"duration", -5}}},
        {"duration abc stores 60", ActionKind::timer, Json::object(), "Duration (Seconds)", "abc", {{"duration", 60}}},
        {"step size unbounded",
         ActionKind::volumeKnob,
         Json::object(),
         "Step Count Per Turn",
         "999",
         {{"stepSize", 999}}},
        {"url one character", ActionKind::webAccess, Json::object(), "URL", "h", {{"url", "h"}}},
        {"url emptied removes", ActionKind::webAccess, {{"url", "https://x"}}, "URL", "", Json::object()},
        {"text trimmed", ActionKind::shell, Json::object(), "Shell Command", "  ls -l ", {{"command", "ls -l"}}},
        {"separator trimmed",
         ActionKind::lcdTicker,
         Json::object(),
         "Separator",
         "   \u2022   ",
         {{"separator", "\u2022"}}},
        {"separator emptied kept", ActionKind::lcdTicker, {{"separator", "|"}}, "Separator", "", {{"separator", ""}}},
        {"multiline trimmed",
         ActionKind::text,
         Json::object(),
         "Text To Type",
         "\nhello\nworld \n",
         {{"text", "hello\nworld"}}},
        {"key combination drops keys and sequence",
         ActionKind::keystroke,
         {{"value", "ctrl+c"}, {"keys", "ctrl+c"}, {"sequence", "a,b"}, {"repeat", 1}},
         "Key Combination",
         "ctrl+c",
         {{"value", "ctrl+c"}, {"repeat", 1}}},
        {"hotkey on",
         ActionKind::hotkeySwitch,
         {{"offKeys", "a"}},
         "Hotkey When ON",
         " ctrl+1 ",
         {{"offKeys", "a"}, {"onKeys", "ctrl+1"}}},
        {"no profiles: target id",
         ActionKind::pageJump,
         Json::object(),
         "Target Profile ID",
         " p9 ",
         {{"value", "p9"}}},
    };
    for (const auto &row : rows) {
        Form form(row.kind, row.payload);
        // Captions depend on the payload and the profiles, so a row must set up the form that has
        // its control: "Move Amount (px)" needs a move operation, and "Target Profile ID" appears
        // only without profiles.
        const InspectorElement *control = form.control(QString::fromUtf8(row.caption));
        ASSERT_NE(control, nullptr) << row.name;
        control->onTextChanged(QString::fromUtf8(row.typed));
        // An empty optional never equals a payload, so a control that wrote nothing fails here as
        // well.
        EXPECT_EQ(form.written, row.expected) << row.name;
    }
}

TEST(KindPayloadFields, PickingWritesTheChoice)
{
    // Changing a choice leaves entries that the new choice does not use: a click has no amount,
    // yet the 7 stored for scrolling stays and is there again if the user goes back. The ticker's
    // text survives a change to the RSS source in the same way.
    const struct
    {
        const char *name;
        ActionKind kind;
        Json payload;
        const char *caption;
        // Picks arrive as text, but the initial state is stored as a boolean: "true" becomes true,
        // and replaces even a stored value of another type such as "x".
        const char *picked;
        Json expected;
    } rows[] = {
        {"volume", ActionKind::volume, Json::object(), "Volume Action", "mute", {{"value", "mute"}}},
        {"initial state on", ActionKind::toggle, {{"isOn", "x"}}, "Initial State", "true", {{"isOn", true}}},
        {"initial state off", ActionKind::hotkeySwitch, {{"isOn", true}}, "Initial State", "false", {{"isOn", false}}},
        {"mouse switch keeps amount",
         ActionKind::mouse,
         {{"operation", "scrollUp"}, {"amount", 7}},
         "Mouse Action",
         "leftClick",
         {{"operation", "leftClick"}, {"amount", 7}}},
        {"source switch keeps text",
         ActionKind::lcdTicker,
         {{"text", "hi"}},
         "Ticker Source",
         "rss",
         {{"text", "hi"}, {"source", "rss"}}},
        {"reset mode", ActionKind::timer, Json::object(), "When 0 is reached", "tap", {{"resetMode", "tap"}}},
        {"display mode", ActionKind::scraping, Json::object(), "Display Mode", "cards", {{"displayMode", "cards"}}},
        {"indicator", ActionKind::pageIndicator, Json::object(), "Indicator Style", "long", {{"format", "long"}}},
    };
    for (const auto &row : rows) {
        Form form(row.kind, row.payload);
        const InspectorElement *control = form.control(QString::fromUtf8(row.caption));
        ASSERT_NE(control, nullptr) << row.name;
        control->onPicked(QString::fromUtf8(row.picked));
        EXPECT_EQ(form.written, row.expected) << row.name;
    }
}

TEST(KindPayloadFields, MouseOperations)
{
    // The same 32 appears as the item count of the mouse dropdown in ShowsWhenAbsent, so a new
    // operation changes both places. It is asserted first because front() and back() need a list
    // that is not empty.
    ASSERT_EQ(mouseOperations().size(), 32u);
    // Being first matters to the reader of the form too: leftClick is also what it shows when no
    // operation is stored.
    EXPECT_EQ(mouseOperations().front().value, "leftClick");
    EXPECT_EQ(mouseOperations().back().label, "Rotate Counter-Clockwise");
    EXPECT_EQ(mouseOperationLabel("appExpose"), "App Exposé");
    EXPECT_EQ(mouseOperationLabel("tapClick"), "Tap Click");
    // An unknown operation is its own label, so a value the list does not know still has something
    // to show.
    EXPECT_EQ(mouseOperationLabel("nothing"), "nothing");
    // Pointer moves, diagonal ones included, and scrolling take an amount. The form adds its
    // amount field for these, as "Move Amount (px)" or "Scroll Amount".
    for (const char *operation : {"moveUp", "moveUpLeft", "scrollDown"})
        EXPECT_TRUE(mouseOperationUsesAmount(operation)) << operation;
    // Clicks, zooms and an empty operation take none, and neither does an unknown name: the form
    // for "moveSideways" has no amount field although the name begins like a move.
    for (const char *operation : {"leftClick", "zoomIn", "smartZoom", ""})
        EXPECT_FALSE(mouseOperationUsesAmount(operation)) << operation;
}

} // namespace
} // namespace bruneld
