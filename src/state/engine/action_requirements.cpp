/*
 * Checks the stored fields of an action by its kind and throws an ActionError for the first one
 * missing, before anything is launched, typed or sent. The messages thrown here are keys of the
 * table in action_errors.cpp, so a changed wording must be changed there too or the user sees the
 * internal text.
 */
#include "state/engine/action_requirements.h"

#include "domain/json_values.h"
#include "state/engine/action_errors.h"

namespace bruneld {

namespace {

// An absent key reads as empty text, so absent, empty and whitespace-only values all count as
// blank.
bool blank(const Json &task, std::string_view key)
{
    return trimmed(readText(task, key, Trim::no, "")).empty();
}

} // namespace

void requireWhatThePressNeeds(const ActionDefinition &action, const Json &task)
{
    switch (action.kind) {
    case ActionKind::shell:
        if (blank(task, "command"))
            throw ActionError("Shell command is not configured");
        return;
    case ActionKind::appLaunch:
        if (blank(task, "path"))
            throw ActionError("App path is not configured");
        return;
    case ActionKind::text:
        // Not trimmed, unlike the other fields: a single space is a text that can be typed.
        if (readText(task, "text", Trim::no, "").empty())
            throw ActionError("Text to type is not configured");
        return;
    case ActionKind::webAccess:
        if (blank(task, "url"))
            throw ActionError("Web address is not configured");
        return;
    case ActionKind::volume:
    case ActionKind::volumeKnob:
        // The direction may stand in either field, since executeTask reads "volumeAction" and
        // falls back to "value". Only both blank is a failure.
        if (blank(task, "volumeAction") && blank(task, "value"))
            throw ActionError("Volume action is not configured");
        return;
    case ActionKind::profileSwitch:
    case ActionKind::folder:
    case ActionKind::pageJump:
        if (blank(task, "value"))
            throw ActionError("Target profile is not configured");
        return;
    case ActionKind::system: {
        // The default must match the one in executeTask, where a task without an operation locks
        // the computer.
        const std::string operation = readText(task, "operation", Trim::no, "lock");
        if (operation == "openPath" && blank(task, "path"))
            throw ActionError("System path is not configured");
        if (operation == "closeApp" && blank(task, "processName"))
            throw ActionError("System process name is not configured");
        // Must list the same operations as the system case of executeTask, which does nothing for
        // one it does not handle.
        if (operation != "lock" && operation != "sleep" && operation != "shutdown" && operation != "openPath"
            && operation != "closeApp")
            throw ActionError("Unknown system operation: " + operation);
        return;
    }
    case ActionKind::audio:
        // Only "stop" needs a process name; a different mode counts as playing and needs a path.
        if (readText(task, "mode", Trim::no, "play") == "stop") {
            if (blank(task, "processName"))
                throw ActionError("Audio process name is not configured");
        } else if (blank(task, "path")) {
            throw ActionError("Audio path is not configured");
        }
        return;
    // A key press without keys still raises the profile's target window, as the profile asks.
    case ActionKind::keystroke:
    // Checked where they run, or nothing to need.
    case ActionKind::macro:
    // The switch has no default, so a compiler that warns about unhandled enumerators can point to
    // a newly added kind.
    case ActionKind::toggle:
    case ActionKind::lcdTicker:
    case ActionKind::timer:
    case ActionKind::periodic:
    case ActionKind::scraping:
    case ActionKind::taskSwitch:
    case ActionKind::sensorAction:
    case ActionKind::handSignAction:
    case ActionKind::media:
    case ActionKind::mouse:
    case ActionKind::randomAction:
    case ActionKind::hotkeySwitch:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::pageIndicator:
    case ActionKind::keyLogic:
        return;
    }
}

} // namespace bruneld
