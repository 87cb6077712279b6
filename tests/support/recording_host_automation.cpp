/*
 * Stands in for the host's automation by noting each request instead of carrying it out. Every
 * operation turns its arguments into strings and passes through record(), which stores the call,
 * tells the observer and picks the answer. The focus and clipboard operations then add their own
 * state on top of that answer. Failures are set up by operation name beforehand and take effect
 * when a call of that name is recorded.
 */
#include "support/recording_host_automation.h"

namespace bruneld {

std::string_view mouseButtonName(MouseButton button)
{
    switch (button) {
    case MouseButton::left:
        return "left";
    case MouseButton::right:
        return "right";
    case MouseButton::middle:
        return "middle";
    case MouseButton::back:
        return "back";
    case MouseButton::forward:
        return "forward";
    }
    // Reached only by a value none of the cases names, which then shows up as an empty argument in
    // the record.
    return "";
}

std::string_view systemOperationName(SystemOperation operation)
{
    switch (operation) {
    case SystemOperation::lock:
        return "lock";
    case SystemOperation::sleep:
        return "sleep";
    case SystemOperation::shutdown:
        return "shutdown";
    }
    return "";
}

// Gives text such as "moveMouse(3, -2)", or "clipboardText()" without arguments. Arguments are not
// quoted, so one that contains a comma and a space reads like two.
std::string AutomationCall::line() const
{
    std::string text = operation + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += arguments[i];
    }
    return text + ")";
}

std::vector<std::string> RecordingHostAutomation::lines() const
{
    std::vector<std::string> result;
    result.reserve(m_calls.size());
    for (const auto &call : m_calls)
        result.push_back(call.line());
    return result;
}

// The operation must be spelled as the methods below pass it to record(), for example "sendText".
// A second call for the same operation replaces the message, and record() does not use the entry
// up, so later calls fail as well.
void RecordingHostAutomation::failWith(std::string operation, std::string message)
{
    m_failures[std::move(operation)] = std::move(message);
}

AutomationResult RecordingHostAutomation::record(std::string operation, std::vector<std::string> arguments)
{
    // The call is stored before its outcome is known, so failed attempts are listed too. Without a
    // clock the time is a default TimePoint.
    m_calls.push_back({std::move(operation), std::move(arguments), m_clock ? m_clock->now() : TimePoint{}});
    // The observer runs before the failure lookup, so a failWith() made from inside it already
    // applies to this call. It must not start another automation call, as the lookup reads the
    // last stored one.
    if (m_observer)
        m_observer(m_calls.back());
    if (const auto failure = m_failures.find(m_calls.back().operation); failure != m_failures.end())
        return AutomationResult::failure(failure->second);
    return AutomationResult::success();
}

AutomationResult RecordingHostAutomation::sendKeystroke(std::string_view hotkey)
{
    return record("sendKeystroke", {std::string(hotkey)});
}

AutomationResult RecordingHostAutomation::sendText(std::string_view text)
{
    return record("sendText", {std::string(text)});
}

AutomationResult RecordingHostAutomation::sendMouseAction(std::string_view operation, int amount)
{
    return record("sendMouseAction", {std::string(operation), std::to_string(amount)});
}

AutomationResult RecordingHostAutomation::moveMouse(int dx, int dy)
{
    return record("moveMouse", {std::to_string(dx), std::to_string(dy)});
}

AutomationResult RecordingHostAutomation::setMouseButton(MouseButton button, bool pressed)
{
    return record("setMouseButton", {std::string(mouseButtonName(button)), pressed ? "down" : "up"});
}

AutomationResult RecordingHostAutomation::clickMouse(MouseButton button)
{
    return record("clickMouse", {std::string(mouseButtonName(button))});
}

AutomationResult RecordingHostAutomation::scrollMouse(int verticalUnits, int horizontalUnits)
{
    return record("scrollMouse", {std::to_string(verticalUnits), std::to_string(horizontalUnits)});
}

AutomationResult RecordingHostAutomation::sendVolumeAction(std::string_view direction, int count)
{
    return record("sendVolumeAction", {std::string(direction), std::to_string(count)});
}

AutomationResult RecordingHostAutomation::sendMediaAction(std::string_view operation)
{
    return record("sendMediaAction", {std::string(operation)});
}

AutomationResult RecordingHostAutomation::focusApplication(std::string_view processName, std::string_view windowTitle)
{
    auto result = record("focusApplication", {std::string(processName), std::string(windowTitle)});
    // A failure set with failWith() keeps its own message; this one is given only when the
    // recorded call succeeded but no window is meant to answer. The attempt stays in the record
    // either way.
    if (result && !m_focusAnswer)
        return AutomationResult::failure("No matching window came to the foreground");
    return result;
}

AutomationResult RecordingHostAutomation::launchApp(std::string_view path)
{
    return record("launchApp", {std::string(path)});
}

AutomationResult RecordingHostAutomation::runShell(std::string_view command)
{
    return record("runShell", {std::string(command)});
}

AutomationResult RecordingHostAutomation::openUrl(std::string_view url)
{
    return record("openUrl", {std::string(url)});
}

AutomationResult RecordingHostAutomation::openPath(std::string_view path)
{
    return record("openPath", {std::string(path)});
}

AutomationResult RecordingHostAutomation::closeApp(std::string_view processName)
{
    return record("closeApp", {std::string(processName)});
}

AutomationResult RecordingHostAutomation::runSystemOperation(SystemOperation operation)
{
    return record("runSystemOperation", {std::string(systemOperationName(operation))});
}

AutomationResult RecordingHostAutomation::setClipboardText(std::string_view text)
{
    auto result = record("setClipboardText", {std::string(text)});
    // The text changes only on success, so after a failed write clipboardText() still gives what
    // was there before.
    if (result)
        m_clipboard = std::string(text);
    return result;
}

ClipboardTextResult RecordingHostAutomation::clipboardText()
{
    // Reading counts as a call and can be made to fail like the others, in which case the recorded
    // error is passed on with no text.
    if (auto result = record("clipboardText", {}); !result)
        return {std::nullopt, result.error};
    return {m_clipboard, {}};
}

} // namespace bruneld
