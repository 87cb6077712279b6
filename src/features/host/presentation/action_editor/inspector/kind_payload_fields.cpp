/*
 * Turns an action's kind and payload into an ordered list of form elements. A switch over the kind
 * fills a builder, directly or through a function per kind, and the finished list is moved out to
 * the caller. Building reads the payload; edits come later, through callbacks that hold their own
 * copy of the write function. Which fields appear can depend on a stored value, such as the ticker
 * source or the system operation, so the list has to be built again after such an edit for the
 * form to follow.
 */
#include "features/host/presentation/action_editor/inspector/kind_payload_fields.h"

#include "domain/json_values.h"
#include "features/host/presentation/action_editor/key_capture/key_names.h"
#include "features/host/presentation/action_editor/macro/macro_editor.h"
#include "features/host/presentation/action_editor/macro/mouse_operation_choices.h"
#include "features/host/presentation/action_editor/payload_fields/payload_field_builder.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/view_models/slot_grid.h"
#include "platform/host/hotkey_check.h"
#include "shared/payloads/scraping_payload.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/runtime/qt_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace bruneld {

namespace {

// What keeps typed keys from being sent, said under their field; empty when they can be.
QString hotkeyProblemText(const AppStrings &s, const QString &keys)
{
    // No problem reported means an empty text, which hotkeyProblemNote takes as the sign to add no
    // warning.
    const auto problem = hotkeyProblem(keys.toStdString());
    if (!problem)
        return {};
    // Only the unknownName reason puts this name into its text; the other reasons ignore it.
    const QString name = toQString(problem->name);
    QString reason;
    switch (problem->kind) {
    case HotkeyProblem::Kind::empty:
        reason = s.t(QStringLiteral("no keys"), QStringLiteral("キーがありません"));
        break;
    case HotkeyProblem::Kind::emptyName:
        reason =
            s.t(QStringLiteral("a \"+\" without a key on one side"), QStringLiteral("「+」の片側にキーがありません"));
        break;
    case HotkeyProblem::Kind::tooMany:
        reason = s.t(QStringLiteral("more than 32 keys"), QStringLiteral("32 キーを超えています"));
        break;
    case HotkeyProblem::Kind::unknownName:
        reason = s.t(QStringLiteral("unknown key \"%1\"").arg(name), QStringLiteral("不明なキー「%1」").arg(name));
        break;
    }
    // Blank keys send nothing and fail nothing; any other problem fails the press.
    if (problem->kind == HotkeyProblem::Kind::empty)
        return s.t(QStringLiteral("Cannot send: "), QStringLiteral("送信できません: ")) + reason;
    // The reason becomes part of a longer sentence here, which is why the reasons carry no full
    // stop. An unknown key named foo reads: Cannot send: unknown key "foo". A press of this tile
    // fails until the keys are corrected.
    return s.t(QStringLiteral("Cannot send: %1. A press of this tile fails until the keys are corrected.").arg(reason),
               QStringLiteral("送信できません: %1。キーを直すまで、このタイルを押すと失敗します。").arg(reason));
}

// Collects elements in the order of the calls, which is the order of the returned list. The
// context is held by reference and must outlive the builder, while the elements outlive both. For
// that reason the callbacks capture copies of context.write and the capture functions, never the
// builder or the context itself.
struct Builder : PayloadFieldBuilder
{
    const KindFieldContext &context;

    // The note under a hotkey field whose keys cannot be sent.
    void hotkeyProblemNote(const QString &keys, const char *key)
    {
        // The payload key goes into the warning's name, so the two fields of a hotkey switch get
        // separate ones, hotkeyProblem-onKeys and hotkeyProblem-offKeys.
        const QString text = hotkeyProblemText(context.strings, keys);
        if (!text.isEmpty())
            elements.push_back(
                InspectorElement::warning(text, QStringLiteral("hotkeyProblem-") + QString::fromLatin1(key)));
    }

    void initialState()
    {
        // Only a JSON boolean true counts as on. A missing key, a number or the string "true"
        // shows Off, and the payload stays as it is until the user picks an item.
        const Json *stored = findKey(payload, "isOn");
        const bool on = stored && stored->is_boolean() && stored->get<bool>();
        elements.push_back(InspectorElement::dropdown(
            QStringLiteral("Initial State"), on ? QStringLiteral("true") : QStringLiteral("false"),
            {{QStringLiteral("false"), QStringLiteral("Off")}, {QStringLiteral("true"), QStringLiteral("On")}},
            [write = context.write](const std::optional<QString> &picked) {
                // The dropdown works with texts, but the payload gets a real boolean, the one form
                // the check above reads back as on. A call without a picked item writes nothing.
                if (picked)
                    write("isOn", Json(*picked == QStringLiteral("true")), {});
            },
            payloadControlName("isOn")));
    }

    void path(const QString &caption, std::string key)
    {
        if (context.pathField) {
            // The path is read into a local before the call because the key is moved in the same
            // argument list, and the order in which arguments are evaluated is not fixed. Reading
            // it inline could look up an already emptied key.
            const QString path = shown(key);
            elements.push_back(context.pathField(caption, path, std::move(key)));
        }
    }

    // A button that records a combination into `key`, also removing `removeKeys`.
    void recordButton(const QString &text, const QString &initial, std::string key,
                      std::vector<std::string> removeKeys = {})
    {
        // Without a capture function the button is left out altogether, and the text field beside
        // it remains the way to enter keys.
        if (!context.captureCombination)
            return;
        // The start value is the one stored when the form was built. The inner callback takes its
        // own copies of the write function and the keys, since it may run after this handler has
        // returned. Nothing is written unless the capture calls it with a result.
        auto onClick = [capture = context.captureCombination, write = context.write, initial, key, removeKeys] {
            capture(initial, [write, key, removeKeys](const QString &result) {
                write(key, Json(result.toStdString()), {.removeKeys = removeKeys});
            });
        };
        // The element comes as two functions: the first makes the widget from values that stay the
        // same, the second attaches what depends on the current payload. Anything that can change
        // between two builds belongs in the second.
        elements.push_back(InspectorElement::custom(
            QStringLiteral("record:") + text,
            [text] {
                auto *button = new QPushButton(text);
                button->setIcon(namedIcon("keyboard", QColor(Qt::white)));
                button->setAccessibleName(text);
                return button;
            },
            [onClick](QWidget *widget) {
                auto *button = static_cast<QPushButton *>(widget);
                // Clearing the old connections first lets this run repeatedly on one button.
                // Without it each run would add another handler, and a single click would open the
                // capture several times, some with outdated start keys.
                button->disconnect();
                QObject::connect(button, &QPushButton::clicked, button, onClick);
            },
            QStringLiteral("record_") + toQString(key)));
    }

    // "Record Keys" and "Key Sequence" side by side, then the strip of a stored sequence.
    void keystrokeCapture(const QString &combination)
    {
        // Recording either form removes the other, so that a keystroke ends up with one of them: a
        // new combination drops "sequence", a new sequence drops "value", and both drop the legacy
        // "keys".
        const QString record = context.strings.t(QStringLiteral("Record Keys"), QStringLiteral("キー記録"));
        const QString sequenceText = context.strings.t(QStringLiteral("Key Sequence"), QStringLiteral("連続入力"));
        const QString sequence = shown("sequence");
        auto recordKeys = [capture = context.captureCombination, write = context.write, combination] {
            // The check is made at the click because the row appears when either capture function
            // is given. If just one is there, both buttons still show and the other one does
            // nothing.
            if (capture)
                capture(combination, [write](const QString &result) {
                    write("value", Json(result.toStdString()), {.removeKeys = {"keys", "sequence"}});
                });
        };
        auto recordSequence = [capture = context.captureSequence, write = context.write, sequence] {
            if (capture)
                capture(sequence, [write](const QString &result) {
                    write("sequence", Json(result.toStdString()), {.removeKeys = {"keys", "value"}});
                });
        };
        if (context.captureCombination || context.captureSequence)
            elements.push_back(InspectorElement::custom(
                QStringLiteral("keystrokeCapture"),
                [record, sequenceText] {
                    auto *row = new QWidget;
                    auto *layout = new QHBoxLayout(row);
                    layout->setContentsMargins(0, 0, 0, 0);
                    layout->setSpacing(8);
                    const struct
                    {
                        QString text;
                        const char *icon;
                        const char *objectName;
                    } buttons[] = {{record, "keyboard", "record_value"}, {sequenceText, "list", "record_sequence"}};
                    // The object names given here are what the second function uses to tell the
                    // buttons apart, so a name changed here must change there too. Equal stretch
                    // shares the row's width between them.
                    for (const auto &made : buttons) {
                        auto *button = new QPushButton(made.text);
                        button->setObjectName(QString::fromLatin1(made.objectName));
                        button->setIcon(namedIcon(made.icon, QColor(Qt::white)));
                        button->setAccessibleName(made.text);
                        layout->addWidget(button, 1);
                    }
                    return row;
                },
                [recordKeys, recordSequence](QWidget *widget) {
                    const auto buttons = widget->findChildren<QPushButton *>();
                    for (QPushButton *button : buttons) {
                        button->disconnect();
                        // Any button not named record_value gets the sequence handler, so a third
                        // button in this row would need a branch of its own.
                        if (button->objectName() == QStringLiteral("record_value"))
                            QObject::connect(button, &QPushButton::clicked, button, recordKeys);
                        else
                            QObject::connect(button, &QPushButton::clicked, button, recordSequence);
                    }
                },
                QStringLiteral("keystrokeCapture")));
        // A sequence of blanks counts as none: the strip is skipped, and keystrokeFields uses the
        // same test to decide whether the combination's problem is worth showing.
        if (sequence.trimmed().isEmpty())
            return;
        elements.push_back(InspectorElement::custom(
            QStringLiteral("sequenceStrip"),
            [] {
                auto *strip = new QFrame;
                auto *layout = new QHBoxLayout(strip);
                layout->setContentsMargins(10, 4, 4, 4);
                layout->setSpacing(8);
                auto *icon = new QLabel;
                icon->setPixmap(namedIcon("list", QColor(0xFF5C6773)).pixmap(18, 18));
                auto *labels = new QLabel;
                labels->setObjectName(QStringLiteral("sequenceStripLabels"));
                // A long sequence wraps onto more lines and does not force the inspector wider.
                labels->setWordWrap(true);
                QFont bold = labels->font();
                bold.setBold(true);
                labels->setFont(bold);
                auto *remove = new QToolButton;
                remove->setObjectName(QStringLiteral("sequenceStripRemove"));
                remove->setIcon(namedIcon("close", QColor(0xFF5C6773), 16));
                remove->setAutoRaise(true);
                remove->setAccessibleName(QStringLiteral("Remove sequence"));
                layout->addWidget(icon);
                layout->addWidget(labels, 1);
                layout->addWidget(remove);
                // The selector names the strip because QLabel is itself a QFrame: a plain QFrame
                // rule would also paint the background and rounded corners on the icon and the
                // text inside. It matches only while the frame's object name is sequenceStrip.
                strip->setStyleSheet(QStringLiteral("QFrame#sequenceStrip { background: rgba(0, 167, 160, 24);"
                                                    " border-radius: 12px; }"));
                return strip;
            },
            [text = sequenceStripText(sequence.toStdString()), write = context.write](QWidget *widget) {
                // Both lookups are used without a null check, so these names must stay the same as
                // the ones set when the strip is made. The text is set here and not there, so that
                // a reused strip shows the current sequence.
                widget->findChild<QLabel *>(QStringLiteral("sequenceStripLabels"))->setText(text);
                auto *remove = widget->findChild<QToolButton *>(QStringLiteral("sequenceStripRemove"));
                remove->disconnect();
                // An absent value in place of a Json clears the key. No other key is named for
                // removal, so a "value" stored beside the sequence would be kept and shown again.
                QObject::connect(remove, &QToolButton::clicked, remove,
                                 [write] { write("sequence", std::nullopt, {}); });
            },
            QStringLiteral("sequenceStrip")));
    }

    // The id of another action; the none item ("") removes the key.
    void reference(const QString &caption, std::string key, const QString &noneText)
    {
        // This overload hides the base one of the same name, hence the qualified call. It supplies
        // the context's linkable actions, so every reference field offers the same candidates.
        PayloadFieldBuilder::reference(caption, std::move(key), noneText, context.linkable);
    }

    // The step list of multi-step and random actions, written whole as "tasks".
    void macroEditor(const ActionDefinition &action)
    {
        // A payload without "tasks" hands the editor a null Json, not an empty array.
        const Json *tasks = findKey(payload, "tasks");
        MacroEditor::Inputs inputs{
            .strings = context.strings,
            .actionId = action.id,
            .tasks = tasks ? *tasks : Json(),
            .profiles = context.profiles,
            .candidates = context.linkable,
            .onTasksChanged = [write = context.write](Json steps) { write("tasks", std::move(steps), {}); }};
        // The inputs are copied into the element and passed on each time the second function runs,
        // so an existing editor can be given new steps. The cast relies on the widget being the
        // one made by the function just before it.
        elements.push_back(InspectorElement::custom(
            QStringLiteral("macroEditor"), [] { return new MacroEditor; },
            [inputs = std::move(inputs)](QWidget *widget) { static_cast<MacroEditor *>(widget)->setInputs(inputs); },
            QStringLiteral("macroEditor")));
    }

    void profileTarget(const QString &caption) { PayloadFieldBuilder::profileTarget(caption, context.profiles); }
};

using Items = std::vector<InspectorDropdownItem>;

// Takes the stored value first and the visible text second. Both are read as UTF-8, which the
// arrows in the scroll direction items need.
InspectorDropdownItem item(const char *value, const char *text)
{
    return {QString::fromUtf8(value), QString::fromUtf8(text)};
}

} // namespace

// Splits at commas, trims each piece and skips blank ones, so stray commas leave no gaps. For
// "a,,b" the pieces are "a", nothing and "b", and two labels come out. An empty sequence gives an
// empty text.
QString sequenceStripText(std::string_view sequence)
{
    QStringList labels;
    std::size_t start = 0;
    // The comparison includes the size itself, so a trailing comma leads to one last empty piece,
    // which substr allows at that position. The last piece sets start to one past the size, and
    // that ends the loop.
    while (start <= sequence.size()) {
        // With no further comma, find returns npos, the largest possible value, and min brings it
        // down to the end of the text. This also keeps end + 1 from wrapping round to 0.
        const std::size_t end = std::min(sequence.find(',', start), sequence.size());
        const std::string piece = trimmed(sequence.substr(start, end - start));
        if (!piece.empty())
            labels.push_back(toQString(keyDisplayLabel(piece)));
        start = end + 1;
    }
    return labels.join(QLatin1Char(' '));
}

std::vector<ActionReferenceCandidate> linkableActions(const std::optional<Profile> &profile,
                                                      const ActionDefinition &edited)
{
    std::vector<ActionReferenceCandidate> linkable;
    if (!profile)
        return linkable;
    // A page is one full grid. With 3 usable rows and 5 usable columns it holds 15 slots, so index
    // 17 lies on page 1, counted from 0.
    const int pageSize = usableGridSide(profile->gridRows) * usableGridSide(profile->gridColumns);
    for (std::size_t i = 0; i < profile->actions.size(); ++i) {
        const ActionDefinition &action = profile->actions[i];
        // Skipped actions still count towards the position: page and slot come from the index in
        // the whole list, not from the number of candidates so far. The slot is not relative to
        // its page, so index 17 keeps slot 17.
        if (action.id != edited.id && !isEmptyActionSlot(action))
            linkable.push_back({.action = action, .page = int(i) / pageSize, .slot = int(i)});
    }
    return linkable;
}

namespace {

// Shows the combination, the record buttons and, where it applies, the warning. A payload with
// only "keys" set to ctrl+c shows ctrl+c in the field; typing ctrl+v then stores it as "value" and
// removes "keys", so the old combination cannot reappear as the fallback later.
void keystrokeFields(Builder &b)
{
    // The legacy "keys" shows while there is no "value"; any typing replaces both, and a
    // recorded sequence with them.
    const QString legacy = b.shown("keys");
    b.elements.push_back(InspectorElement::field(
        QStringLiteral("Key Combination"), b.shown("value", legacy.toStdString()),
        [write = b.context.write](const QString &typed) {
            write("value", Json(typed.toStdString()), {.removeKeys = {"keys", "sequence"}});
        },
        payloadControlName("value")));
    // The recorder starts from the same text the field shows, legacy fallback included.
    b.keystrokeCapture(b.shown("value", legacy.toStdString()));
    // A recorded sequence is sent instead of the combination.
    if (b.shown("sequence").trimmed().isEmpty())
        b.hotkeyProblemNote(b.shown("value", legacy.toStdString()), "value");
}

void appLaunchFields(Builder &b)
{
    b.path(QStringLiteral("Executable Path"), "path");
    if (b.context.extractAppIcon)
        b.elements.push_back(InspectorElement::custom(
            QStringLiteral("extractAppIcon"),
            [] {
                auto *button = new QPushButton(QStringLiteral("Extract App Icon"));
                button->setIcon(namedIcon("colorize", QColor(Qt::white)));
                button->setAccessibleName(button->text());
                return button;
            },
            [extract = b.context.extractAppIcon](QWidget *widget) {
                // Same rule as for the record buttons: drop the earlier handler, then connect the
                // current one, so one click extracts once.
                widget->disconnect();
                QObject::connect(static_cast<QPushButton *>(widget), &QPushButton::clicked, widget, extract);
            },
            QStringLiteral("extractAppIcon")));
}

void lcdTickerFields(Builder &b)
{
    // The dropdown and the branches below use this one value, so the fields match the source
    // shown. An absent source counts as custom. A stored source outside the three gets no fields
    // of its own, just the common ones from the scroll speed on.
    const QString source = b.shown("source", "custom");
    b.choice(QStringLiteral("Ticker Source"), "source", source,
             {item("custom", "Custom Text"), item("market", "Market Tape"), item("rss", "RSS Headlines")});
    if (source == QStringLiteral("custom")) {
        b.multiline(QStringLiteral("Scrolling Text"), "text");
    } else if (source == QStringLiteral("market")) {
        b.note(QStringLiteral("Uses the controller app's user-managed yFinance-compatible endpoint. No API key is "
                              "bundled with this app."));
        b.text(QStringLiteral("Ticker Symbols (comma separated)"), "symbols", "7203.T,8306.T");
        b.multiline(QStringLiteral("Fallback Tape (shown if API is disabled or fails)"), "marketItems");
    } else if (source == QStringLiteral("rss")) {
        b.multiline(QStringLiteral("RSS Feed URLs (one per line)"), "rssUrl");
        b.integer(QStringLiteral("Refresh Minutes"), "refreshMinutes", 15);
    }
    b.integer(QStringLiteral("Scroll Speed"), "scrollSpeed", 32);
    // An emptied separator has to remain distinct from an absent one, because an absent key shows
    // the spaced bullet again. That is why this field opts out of removal when empty.
    b.text(QStringLiteral("Separator"), "separator", "   \u2022   ", {.removeWhenEmpty = false});
    b.choice(QStringLiteral("Scroll Direction"), "scrollDirection", b.shown("scrollDirection", "left"),
             {item("left", "← Left"), item("right", "→ Right")});
    b.reference(QStringLiteral("Tap Action (Optional)"), "tapActionId",
                QStringLiteral("Run when the LCD tile is tapped"));
}

// The reset mode shown comes from timerResetMode applied to the payload, not from the raw
// "resetMode" text, so the dropdown follows that helper's reading of the payload.
void timerFields(Builder &b, const ActionDefinition &action)
{
    // Stored as typed; a press runs only what a timer can count.
    b.integer(QStringLiteral("Duration (Seconds)"), "duration", 60, std::nullopt, IntegerBounds{0, maxTimerSeconds});
    b.text(QStringLiteral("Timer Label (Optional)"), "label");
    b.choice(QStringLiteral("When 0 is reached"), "resetMode", toQString(timerResetMode(action.payload)),
             {item("auto", "Show red then auto reset"), item("tap", "Wait for tap to reset")});
    b.reference(QStringLiteral("Run Action When Finished (Optional)"), "completionActionId",
                QStringLiteral("Play a sound, launch an app, or run any action"));
}

void scrapingFields(Builder &b, const ActionDefinition &action)
{
    b.note(b.context.strings.t(
        QStringLiteral("Show scraped text directly on the tile, or extract repeating image cards from carousels "
                       "and grids. Set refresh seconds above 0 to keep updating automatically."),
        QStringLiteral("取得テキストをそのまま表示するか、カルーセルやグリッドから画像カードを抽出して表示できます。"
                       "自動更新する場合は更新秒数を 0 より大きくしてください。")));
    // The display mode is likewise taken from a payload helper, and the same result decides below
    // whether the item selector appears. Reading the raw key in one of the two places could make
    // the dropdown and the fields disagree.
    const QString mode = toQString(scrapingDisplayMode(action.payload));
    b.choice(QStringLiteral("Display Mode"), "displayMode", mode,
             {item("text", "Text Value"), item("cards", "Image Cards")});
    b.text(QStringLiteral("URL"), "url");
    b.text(QStringLiteral("CSS Selector"), "selector");
    if (mode == QStringLiteral("cards"))
        b.text(QStringLiteral("Item Selector (optional)"), "itemSelector");
    b.integer(QStringLiteral("Refresh Seconds (0 = no auto refresh)"), "refreshSeconds", 0);
}

void systemFields(Builder &b)
{
    // An absent operation counts as lock, which needs no further field. Only openPath and closeApp
    // add one; the other operations show the dropdown alone.
    const QString operation = b.shown("operation", "lock");
    b.choice(QStringLiteral("System Operation"), "operation", operation,
             {item("lock", "Lock Workstation"), item("sleep", "Sleep"), item("shutdown", "Shutdown"),
              item("openPath", "Open Path"), item("closeApp", "Close App")});
    if (operation == QStringLiteral("openPath"))
        b.path(QStringLiteral("Path"), "path");
    else if (operation == QStringLiteral("closeApp"))
        b.text(QStringLiteral("Process Name"), "processName");
}

void mouseFields(Builder &b)
{
    const QString operation = b.shown("operation", "leftClick");
    Items operations;
    bool offered = false;
    // One pass both fills the dropdown and finds out whether the stored operation is among its
    // items.
    for (const MouseOperation &known : mouseOperations()) {
        operations.push_back({toQString(known.value), toQString(known.label)});
        offered = offered || toQString(known.value) == operation;
    }
    b.choice(QStringLiteral("Mouse Action"), "operation", operation, std::move(operations));
    // The amount follows what the dropdown shows: nothing for an operation it does not offer.
    if (!offered)
        return;
    // The prefix decides the caption, and both kinds write the same "amount" key within 1 to 500.
    // The default leftClick has neither prefix and so gets no amount field.
    if (operation.startsWith(QStringLiteral("move")))
        b.integer(QStringLiteral("Move Amount (px)"), "amount", 1, IntegerBounds{1, 500});
    else if (operation.startsWith(QStringLiteral("scroll")))
        b.integer(QStringLiteral("Scroll Amount"), "amount", 1, IntegerBounds{1, 500});
}

// Each combination gets its field, then its warning, then its record button. The ON and OFF keys
// are stored independently, so recording one passes no keys to remove and leaves the other alone.
void hotkeySwitchFields(Builder &b)
{
    b.note(QStringLiteral("Alternates between two key combinations each time you press the button."));
    b.text(QStringLiteral("Hotkey When ON"), "onKeys");
    b.hotkeyProblemNote(b.shown("onKeys"), "onKeys");
    b.recordButton(b.context.strings.t(QStringLiteral("Record ON Keys"), QStringLiteral("ONキー記録")),
                   b.shown("onKeys"), "onKeys");
    b.text(QStringLiteral("Hotkey When OFF"), "offKeys");
    b.hotkeyProblemNote(b.shown("offKeys"), "offKeys");
    b.recordButton(b.context.strings.t(QStringLiteral("Record OFF Keys"), QStringLiteral("OFFキー記録")),
                   b.shown("offKeys"), "offKeys");
    b.initialState();
}

} // namespace

std::vector<InspectorElement> kindPayloadFields(const KindFieldContext &context, const ActionDefinition &action)
{
    // The inner braces fill the base part with the payload, the write function and the function
    // that names controls; the context follows as the builder's own member.
    Builder b{{action.payload, context.write, payloadControlName}, context};
    // There is no default branch: a kind that no case names would return an empty list. A new kind
    // therefore needs a case here to get a form.
    switch (action.kind) {
    case ActionKind::keystroke:
        keystrokeFields(b);
        break;
    case ActionKind::shell:
        b.text(QStringLiteral("Shell Command"), "command");
        break;
    case ActionKind::appLaunch:
        appLaunchFields(b);
        break;
    case ActionKind::toggle:
        b.note(QStringLiteral("Alternates between two linked Action IDs each time you press the button."));
        b.reference(QStringLiteral("ON Action"), "onActionId", QStringLiteral("Run when switching ON"));
        b.reference(QStringLiteral("OFF Action"), "offActionId", QStringLiteral("Run when switching OFF"));
        b.initialState();
        break;
    // "value" is shared by several kinds with different meanings: a volume direction here, a key
    // combination for a keystroke, free text for a sensor or hand sign.
    case ActionKind::volume:
        b.choice(QStringLiteral("Volume Action"), "value", b.shown("value", "up"),
                 {item("up", "Volume Up"), item("down", "Volume Down"), item("mute", "Mute / Unmute")});
        b.integer(QStringLiteral("Repeat Count"), "repeat", 1, IntegerBounds{1, 20});
        break;
    case ActionKind::volumeKnob:
        b.note(QStringLiteral(
            "Legacy action. Use Volume Control for new buttons. Existing knobs still work for compatibility."));
        b.integer(QStringLiteral("Step Count Per Turn"), "stepSize", 2);
        b.choice(QStringLiteral("Tap Action"), "tapValue", b.shown("tapValue", "mute"),
                 {item("mute", "Mute / Unmute"), item("up", "Volume Up"), item("down", "Volume Down")});
        break;
    case ActionKind::lcdTicker:
        lcdTickerFields(b);
        break;
    case ActionKind::timer:
        timerFields(b, action);
        break;
    case ActionKind::periodic:
        b.integer(QStringLiteral("Interval (Minutes)"), "interval", 5);
        b.text(QStringLiteral("Task Label (Optional)"), "label");
        break;
    case ActionKind::webAccess:
        b.webAddress(QStringLiteral("URL"), "url");
        break;
    case ActionKind::scraping:
        scrapingFields(b, action);
        break;
    // Profile switch, folder and page jump use the same profile control and differ here only in
    // its caption.
    case ActionKind::profileSwitch:
        b.profileTarget(QStringLiteral("Target Profile"));
        break;
    case ActionKind::folder:
        b.profileTarget(QStringLiteral("Target Folder Profile"));
        break;
    case ActionKind::pageJump:
        b.profileTarget(QStringLiteral("Target Page Profile"));
        break;
    case ActionKind::taskSwitch:
        b.note(QStringLiteral("Cycles to the next desktop application. On Windows this sends Alt+Tab."));
        break;
    case ActionKind::sensorAction:
        b.text(QStringLiteral("Sensor Value"), "value");
        break;
    case ActionKind::handSignAction:
        b.text(QStringLiteral("Hand Sign Value"), "value");
        break;
    case ActionKind::system:
        systemFields(b);
        break;
    case ActionKind::text:
        b.multiline(QStringLiteral("Text To Type"), "text");
        break;
    case ActionKind::media:
        b.choice(QStringLiteral("Media Action"), "operation", b.shown("operation", "playPause"),
                 {item("playPause", "Play / Pause"), item("next", "Next Track"), item("previous", "Previous Track"),
                  item("stop", "Stop")});
        break;
    // The path and process name show in every mode, unlike the system fields, which follow the
    // chosen operation.
    case ActionKind::audio:
        b.choice(QStringLiteral("Audio Mode"), "mode", b.shown("mode", "play"),
                 {item("soundboard", "Soundboard"), item("play", "Play Audio"), item("stop", "Stop Audio")});
        b.path(QStringLiteral("Audio File Path"), "path");
        b.text(QStringLiteral("Player Process Name (for Stop)"), "processName");
        break;
    case ActionKind::mouse:
        mouseFields(b);
        break;
    case ActionKind::hotkeySwitch:
        hotkeySwitchFields(b);
        break;
    case ActionKind::previousPage:
        b.note(QStringLiteral("Moves to the previous profile page on the controller."));
        break;
    case ActionKind::nextPage:
        b.note(QStringLiteral("Moves to the next profile page on the controller."));
        break;
    case ActionKind::pageIndicator:
        b.choice(QStringLiteral("Indicator Style"), "format", b.shown("format", "short"),
                 {item("short", "1 / N"), item("long", "Page 1 of N")});
        break;
    case ActionKind::keyLogic:
        // The callback's list replaces the builder's whole list. Without the callback the form
        // stays empty.
        if (context.keyLogicFields)
            b.elements = context.keyLogicFields(action);
        break;
    case ActionKind::macro:
        b.macroEditor(action);
        break;
    // Uses the same editor and the same "tasks" key as a macro; here only the note sets the two
    // forms apart.
    case ActionKind::randomAction:
        b.note(QStringLiteral("One task is chosen at random each time you press this key."));
        b.macroEditor(action);
        break;
    }
    // The move is needed because elements is a member: a plain return would copy the whole list
    // with its callbacks. The builder is not used afterwards.
    return std::move(b.elements);
}

} // namespace bruneld
