/*
 * Builds the form elements for one macro step and writes an edited field back into a copy of the
 * step list. taskFields reads the step's kind, takes one branch and lets a StepBuilder collect the
 * elements, handing it the context's write callback for later edits. updateTaskField is the rule
 * behind that callback. Neither function keeps state or changes the step or list it is given, so a
 * new list has an effect only once the caller stores it, and fields that depend on a choice appear
 * only when taskFields runs again.
 */
#include "features/host/presentation/action_editor/macro/macro_task_fields.h"

#include "domain/json_values.h"
#include "features/host/presentation/action_editor/macro/macro_tasks.h"
#include "features/host/presentation/action_editor/macro/mouse_operation_choices.h"
#include "features/host/presentation/action_editor/payload_fields/payload_field_builder.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/runtime/qt_text.h"

namespace bruneld {

namespace {

// Both strings are read as UTF-8; the first is the value kept in the step, the second the text
// shown for it.
InspectorDropdownItem item(const char *value, const char *text)
{
    return {QString::fromUtf8(value), QString::fromUtf8(text)};
}

// Feeds the candidates and profiles of the context to the base builder, so a branch names only a
// caption and a key. The context is held by reference, so a builder must not outlive the
// taskFields call that made it.
struct StepBuilder : PayloadFieldBuilder
{
    const TaskFieldContext &context;

    void reference(const QString &caption, std::string key)
    {
        // The qualified call is needed because this member hides the base's function of the same
        // name; profileTarget below does the same.
        PayloadFieldBuilder::reference(caption, std::move(key), QStringLiteral("Choose an existing action"),
                                       context.candidates);
    }

    void profileTarget(const QString &caption) { PayloadFieldBuilder::profileTarget(caption, context.profiles); }
};

} // namespace

Json updateTaskField(const Json &tasks, std::size_t index, std::string_view key, std::optional<Json> value,
                     const PayloadEntryOptions &options)
{
    // Must come before next[index], so that an index left over from a longer list never reaches an
    // element that is not there.
    if (!tasks.is_array() || index >= tasks.size())
        return tasks;
    Json next = tasks;
    // A reference into the copy: the writes below land in next, while the caller's list stays as
    // it was.
    Json &step = next[index];
    if (!step.is_object())
        step = Json::object();
    // Erasing before writing means that a key listed here and also being written survives with its
    // new value.
    for (const std::string &removed : options.removeKeys)
        step.erase(removed);
    const std::string name(key);
    // An empty optional and a JSON null differ: the first erases the key, the second reaches the
    // last branch and is stored as null.
    if (!value) {
        step.erase(name);
    } else if (value->is_string()) {
        // "  notepad " is stored as "notepad". Text of spaces only becomes empty, and then
        // removeWhenEmpty decides between erasing the key and storing "".
        const QString trimmed = QString::fromStdString(value->get<std::string>()).trimmed();
        if (trimmed.isEmpty() && options.removeWhenEmpty)
            step.erase(name);
        else
            step[name] = trimmed.toStdString();
    } else {
        step[name] = std::move(*value);
    }
    return next;
}

QString taskControlName(std::string_view key)
{
    // "duration" gives "task_duration". The name holds no step index, so two steps with the same
    // key yield equal names and a search has to stay within one step's form.
    return QStringLiteral("task_") + toQString(key);
}

std::vector<InspectorElement> taskFields(const TaskFieldContext &context, const Json &step)
{
    StepBuilder b{{step, context.write, taskControlName}, context};
    const std::string kind = taskKindOf(step);
    if (kind == "actionRef") {
        b.reference(QStringLiteral("Linked Action"), "actionId");
    } else if (kind == "text") {
        b.multiline(QStringLiteral("Text To Type"), "text");
    } else if (kind == "appLaunch") {
        b.text(QStringLiteral("Executable Path"), "path");
    } else if (kind == "system") {
        // Read once, so the dropdown and the extra field below agree: "openPath" adds a path,
        // "closeApp" a process name, and other operations add nothing.
        const QString operation = b.shown("operation", "lock");
        b.choice(QStringLiteral("System Operation"), "operation", operation,
                 {item("lock", "Lock Workstation"), item("sleep", "Sleep"), item("shutdown", "Shutdown"),
                  item("openPath", "Open Path"), item("closeApp", "Close App")});
        if (operation == QStringLiteral("openPath"))
            b.text(QStringLiteral("Path"), "path");
        else if (operation == QStringLiteral("closeApp"))
            b.text(QStringLiteral("Process Name"), "processName");
    } else if (kind == "shell") {
        b.text(QStringLiteral("Shell Command"), "command");
    } else if (kind == "webAccess") {
        b.webAddress(QStringLiteral("URL"), "url");
    } else if (kind == "media") {
        b.choice(QStringLiteral("Media Action"), "operation", b.shown("operation", "playPause"),
                 {item("playPause", "Play / Pause"), item("next", "Next Track"), item("previous", "Previous Track"),
                  item("stop", "Stop")});
    } else if (kind == "mouse") {
        const QString operation = b.shown("operation", "leftClick");
        std::vector<InspectorDropdownItem> operations;
        // Stays false when the step holds an operation missing from the table. Such a value could
        // still begin with "move" or "scroll", so the prefix alone would not be enough to show an
        // amount.
        bool offered = false;
        for (const MouseOperation &known : mouseOperations()) {
            operations.push_back({toQString(known.value), toQString(known.label)});
            offered = offered || toQString(known.value) == operation;
        }
        b.choice(QStringLiteral("Mouse Action"), "operation", operation, std::move(operations));
        // The amount follows what the dropdown shows: nothing for an operation it does not offer.
        if (offered && operation.startsWith(QStringLiteral("move")))
            b.integer(QStringLiteral("Move Amount (px)"), "amount", 1, IntegerBounds{1, 500});
        else if (offered && operation.startsWith(QStringLiteral("scroll")))
            b.integer(QStringLiteral("Scroll Amount"), "amount", 1, IntegerBounds{1, 500});
    } else if (kind == "audio") {
        b.choice(QStringLiteral("Audio Mode"), "mode", b.shown("mode", "play"),
                 {item("soundboard", "Soundboard"), item("play", "Play Audio"), item("stop", "Stop Audio")});
        // Unlike the system step, both text fields are shown in every mode.
        b.text(QStringLiteral("Audio File Path"), "path");
        b.text(QStringLiteral("Player Process Name (for Stop)"), "processName");
    } else if (kind == "volume") {
        b.choice(QStringLiteral("Volume Action"), "value", b.shown("value", "up"),
                 {item("up", "Volume Up"), item("down", "Volume Down"), item("mute", "Mute / Unmute")});
    } else if (kind == "profileSwitch") {
        b.profileTarget(QStringLiteral("Target Profile"));
    } else if (kind == "folder") {
        b.profileTarget(QStringLiteral("Target Folder Profile"));
    } else if (kind == "pageJump") {
        b.profileTarget(QStringLiteral("Target Page Profile"));
    } else if (kind == "previousPage") {
        b.note(QStringLiteral("Moves to the previous profile page."));
    } else if (kind == "nextPage") {
        b.note(QStringLiteral("Moves to the next profile page."));
    } else if (kind == "taskSwitch") {
        b.note(QStringLiteral("No extra settings needed. This sends Alt+Tab on Windows."));
    } else if (kind == "timer") {
        // The 60 here, in defaultTaskForKind and in timerTaskSummary must stay equal, or a step
        // without a duration would show one number in its field and another in its summary. The
        // same holds for the periodic step's 5.
        b.integer(QStringLiteral("Duration (Seconds)"), "duration", 60);
        b.text(QStringLiteral("Timer Label (Optional)"), "label");
        // The mode comes from the shared timer helper rather than from b.shown; a step that is no
        // object is passed to it as an empty one.
        b.choice(QStringLiteral("When 0 is reached"), "resetMode",
                 toQString(timerResetMode(step.is_object() ? step : Json::object())),
                 {item("auto", "Show red then auto reset"), item("tap", "Wait for tap to reset")});
        b.reference(QStringLiteral("Run Action When Finished (Optional)"), "completionActionId");
    } else if (kind == "periodic") {
        b.integer(QStringLiteral("Interval (Minutes)"), "interval", 5);
        b.text(QStringLiteral("Task Label (Optional)"), "label");
    } else if (kind == "scraping") {
        b.text(QStringLiteral("URL"), "url", "https://");
        b.text(QStringLiteral("CSS Selector"), "selector");
    } else {
        // A legacy key list goes on the first edit.
        b.text(QStringLiteral("Key Combination"), "value", {}, {.removeKeys = {"keys"}});
    }
    // The elements are a member of b, not a local variable, so without the explicit move the whole
    // vector would be copied. b is not used afterwards.
    return std::move(b.elements);
}

} // namespace bruneld
