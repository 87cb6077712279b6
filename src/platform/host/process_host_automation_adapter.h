#pragma once

// The host's one automation object for the engine and the trackpad. It picks the platform's
// backend: on Windows the Win32 backend does everything; elsewhere the X11 input backend does
// keys, pointer and focus, and this adapter starts processes (QProcess::startDetached, never
// through a shell unless the user's own command asks for one), opens addresses with xdg-open
// and uses the Qt clipboard. Made on the GUI thread; the host's AutomationQueue may make its input
// calls, which touch nothing but the input backend, on its worker, and makes the rest here.

#include "platform/host/host_automation.h"

#include <memory>

namespace bruneld {

class ProcessHostAutomationAdapter final : public HostAutomation
{
public:
    ProcessHostAutomationAdapter();
    // Tests hand in their own input backend; null gives an adapter without input.
    explicit ProcessHostAutomationAdapter(std::unique_ptr<HostInput> input);
    ~ProcessHostAutomationAdapter() override;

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
    bool isTargetInFront(std::string_view processName, std::string_view windowTitle) override;
    std::optional<AutomationResult> sendKeystrokeAtOnce(std::string_view hotkey) override;
    AutomationResult launchApp(std::string_view path) override;
    AutomationResult runShell(std::string_view command) override;
    AutomationResult openUrl(std::string_view url) override;
    AutomationResult openPath(std::string_view path) override;
    AutomationResult closeApp(std::string_view processName) override;
    AutomationResult runSystemOperation(SystemOperation operation) override;
    AutomationResult setClipboardText(std::string_view text) override;
    ClipboardTextResult clipboardText() override;

private:
    // The tests' reads of the inner parts.
    friend struct ProcessHostAutomationAdapterParts;
    bool hasInput() const { return m_input != nullptr; }

    std::unique_ptr<HostInput> m_input;
    std::unique_ptr<HostAutomation> m_full; // the Win32 backend, which also runs processes
};

} // namespace bruneld
