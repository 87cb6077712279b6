#pragma once

// A HostAutomation that only records what it was asked to do, for tests and benchmarks of the
// engine and the trackpad. Calls read as lines such as "sendKeystroke(ctrl+z)" or
// "sendMouseAction(scrollUp, 4)"; with a clock every call also carries its time.

#include "platform/host/host_automation.h"
#include "shared/runtime/clock.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bruneld {

struct AutomationCall
{
    std::string operation;
    std::vector<std::string> arguments;
    TimePoint at{};

    std::string line() const; // "operation(a, b)"
};

class RecordingHostAutomation final : public HostAutomation
{
public:
    explicit RecordingHostAutomation(const Clock *clock = nullptr) : m_clock(clock) {}

    const std::vector<AutomationCall> &calls() const { return m_calls; }
    std::vector<std::string> lines() const;
    void clear() { m_calls.clear(); }

    // Every later call of that operation (its name, as in "launchApp") fails with the message.
    void failWith(std::string operation, std::string message);
    void clearFailures() { m_failures.clear(); }
    // Whether the focused window comes forward (default: it does).
    void setFocusAnswer(bool found) { m_focusAnswer = found; }
    // Runs after each call is recorded (benchmarks note the moment of the effect).
    void setObserver(std::function<void(const AutomationCall &)> observer) { m_observer = std::move(observer); }

    AutomationResult sendKeystroke(std::string_view hotkey) override;
    AutomationResult sendText(std::string_view text) override;
    AutomationResult sendMouseAction(std::string_view operation, int amount = 1) override;
    AutomationResult moveMouse(int dx, int dy) override;
    AutomationResult setMouseButton(MouseButton button, bool pressed) override;
    AutomationResult clickMouse(MouseButton button) override;
    AutomationResult scrollMouse(int verticalUnits, int horizontalUnits) override;
    AutomationResult sendVolumeAction(std::string_view direction, int count) override;
    AutomationResult sendMediaAction(std::string_view operation) override;
    AutomationResult focusApplication(std::string_view processName, std::string_view windowTitle) override;
    AutomationResult launchApp(std::string_view path) override;
    AutomationResult runShell(std::string_view command) override;
    AutomationResult openUrl(std::string_view url) override;
    AutomationResult openPath(std::string_view path) override;
    AutomationResult closeApp(std::string_view processName) override;
    AutomationResult runSystemOperation(SystemOperation operation) override;
    AutomationResult setClipboardText(std::string_view text) override;
    ClipboardTextResult clipboardText() override;

private:
    AutomationResult record(std::string operation, std::vector<std::string> arguments);

    const Clock *m_clock;
    std::vector<AutomationCall> m_calls;
    std::map<std::string, std::string, std::less<>> m_failures;
    std::function<void(const AutomationCall &)> m_observer;
    bool m_focusAnswer = true;
    std::string m_clipboard;
};

std::string_view mouseButtonName(MouseButton button);
std::string_view systemOperationName(SystemOperation operation);

} // namespace bruneld
