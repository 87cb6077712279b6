#include "platform/windows/windows_host_automation.h"

#include "platform/host/host_automation_backend.h"
#include "platform/host/hotkey_text.h"
#include "platform/host/shell_quoting.h"
#include "platform/host/window_matching.h"
#include "platform/host/windows_key_table.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_processes.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using Outcome = ParsedChord<WindowsKeyStroke>::Outcome;

constexpr std::uint16_t vkControl = 17;
constexpr std::uint16_t vkV = 86;

// Every SendInput call is checked: fewer events injected than handed over means Windows
// refused them (the secure desktop, a window of higher integrity, another program's block).
bool sendRecords(std::vector<INPUT> &records)
{
    return SendInput(UINT(records.size()), records.data(), int(sizeof(INPUT))) == records.size();
}

INPUT keyboardRecord(std::uint16_t virtualKey, bool extended, bool release)
{
    INPUT record;
    std::memset(&record, 0, sizeof record);
    record.type = INPUT_KEYBOARD;
    record.ki.wVk = virtualKey;
    record.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (release ? KEYEVENTF_KEYUP : 0);
    return record;
}

INPUT mouseRecord(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD mouseData = 0)
{
    INPUT record;
    std::memset(&record, 0, sizeof record);
    record.type = INPUT_MOUSE;
    record.mi.dx = dx;
    record.mi.dy = dy;
    record.mi.mouseData = mouseData;
    record.mi.dwFlags = flags;
    return record;
}

bool sendKeyboardEvent(const WindowsKeyEvent &event)
{
    std::vector<INPUT> records{keyboardRecord(event.virtualKey, event.extended, event.release)};
    return sendRecords(records);
}

AutomationResult keyInputRefused()
{
    return AutomationResult::failure("Windows did not accept the keyboard input");
}
AutomationResult mouseInputRefused()
{
    return AutomationResult::failure("Windows did not accept the mouse input");
}

// Key-downs go out one by one; when one is refused, what is already down is released in
// reverse, so no modifier stays held. Key-ups are all attempted even after a refusal.
AutomationResult sendChordEvents(const std::vector<WindowsKeyEvent> &events)
{
    std::vector<WindowsKeyEvent> pressed;
    bool refused = false;
    for (const auto &event : events) {
        if (!event.release) {
            if (!sendKeyboardEvent(event)) {
                for (auto key = pressed.rbegin(); key != pressed.rend(); ++key)
                    (void)sendKeyboardEvent({key->virtualKey, key->extended, true});
                return keyInputRefused();
            }
            pressed.push_back(event);
        } else if (!sendKeyboardEvent(event)) {
            refused = true;
        }
    }
    return refused ? keyInputRefused() : AutomationResult::success();
}

struct MouseFlags
{
    DWORD down;
    DWORD up;
    DWORD data;
};

MouseFlags mouseFlags(MouseButton button)
{
    switch (button) {
    case MouseButton::left:
        return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0};
    case MouseButton::right:
        return {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0};
    case MouseButton::middle:
        return {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0};
    case MouseButton::back:
        return {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1};
    case MouseButton::forward:
        return {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2};
    }
    return {0, 0, 0};
}

std::string windowTitle(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length < 1)
        return {};
    std::vector<wchar_t> buffer(std::size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    if (copied < 1)
        return {};
    return win32::narrowed(std::wstring_view(buffer.data(), std::size_t(copied)));
}

std::string processNameForId(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    std::vector<wchar_t> buffer(1024, L'\0');
    DWORD size = DWORD(buffer.size());
    std::string name;
    if (QueryFullProcessImageNameW(process, 0, buffer.data(), &size) != 0)
        name = normalizeProcessName(win32::narrowed(std::wstring_view(buffer.data(), size)));
    CloseHandle(process);
    return name;
}

std::string windowProcessName(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId == 0 ? std::string() : processNameForId(processId);
}

struct FocusSearch
{
    const WindowFocusSearch *criteria = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK enumWindowsForFocus(HWND window, LPARAM parameter)
{
    auto &search = *reinterpret_cast<FocusSearch *>(parameter);
    // A minimised window is still visible and can match.
    if (!IsWindowVisible(window))
        return TRUE;
    const auto title = windowTitle(window);
    if (title.empty())
        return TRUE;
    const auto processName = search.criteria->processName.empty() ? std::string() : windowProcessName(window);
    if (!search.criteria->matches(title, processName))
        return TRUE;
    search.found = window;
    return FALSE;
}

class WindowsHostAutomation final : public HostAutomationBackend, public HostAutomation
{
public:
    AutomationResult sendKeystroke(std::string_view hotkey) override
    {
        if (std::optional<AutomationResult> sent = sendKeystrokeAtOnce(hotkey))
            return *sent;
        const auto keys = toSendKeys(trimmedAscii(hotkey));
        if (keys.empty())
            return AutomationResult::success();
        // Waited for, so the keys land before whatever the caller sends next.
        return runPowerShell("$shell = New-Object -ComObject WScript.Shell; $shell.SendKeys(" + powerShellLiteral(keys)
                                 + ")",
                             std::chrono::seconds(10));
    }

    // SendInput only queues the events, so a chord waits for nothing; the SendKeys fallback waits
    // for its PowerShell and is left to the full call.
    std::optional<AutomationResult> sendKeystrokeAtOnce(std::string_view hotkey) override
    {
        const auto text = trimmedAscii(hotkey);
        if (text.empty())
            return AutomationResult::success();
        const auto plan = planWindowsChord(text);
        switch (plan.outcome) {
        case Outcome::chord:
            return sendChordEvents(plan.events);
        case Outcome::unsupported:
            return AutomationResult::failure(unsupportedHotkeyMessage(plan.unsupportedName));
        case Outcome::notAChord:
            break;
        }
        return std::nullopt;
    }

    AutomationResult sendText(std::string_view text) override
    {
        if (text.empty())
            return AutomationResult::success();
        if (auto copied = setClipboardText(text); !copied)
            return copied;
        pause(50ms);
        std::vector<INPUT> records{keyboardRecord(vkControl, false, false), keyboardRecord(vkV, false, false),
                                   keyboardRecord(vkV, false, true), keyboardRecord(vkControl, false, true)};
        const UINT sent = SendInput(UINT(records.size()), records.data(), int(sizeof(INPUT)));
        if (sent == records.size())
            return AutomationResult::success();
        // Release whatever of ctrl+V went down before the refusal.
        if (sent == 2)
            (void)sendKeyboardEvent({vkV, false, true});
        if (sent >= 1 && sent <= 3)
            (void)sendKeyboardEvent({vkControl, false, true});
        return keyInputRefused();
    }

    AutomationResult moveMouse(int dx, int dy) override
    {
        std::vector<INPUT> records{mouseRecord(MOUSEEVENTF_MOVE, dx, dy)};
        return sendRecords(records) ? AutomationResult::success() : mouseInputRefused();
    }

    AutomationResult setMouseButton(MouseButton button, bool pressed) override
    {
        const auto flags = mouseFlags(button);
        std::vector<INPUT> records{mouseRecord(pressed ? flags.down : flags.up, 0, 0, flags.data)};
        return sendRecords(records) ? AutomationResult::success() : mouseInputRefused();
    }

    AutomationResult clickMouse(MouseButton button) override
    {
        const auto flags = mouseFlags(button);
        std::vector<INPUT> records{mouseRecord(flags.down, 0, 0, flags.data), mouseRecord(flags.up, 0, 0, flags.data)};
        return sendRecords(records) ? AutomationResult::success() : mouseInputRefused();
    }

    AutomationResult scrollMouse(int verticalUnits, int horizontalUnits) override
    {
        bool accepted = true;
        if (verticalUnits != 0) {
            std::vector<INPUT> records{mouseRecord(MOUSEEVENTF_WHEEL, 0, 0, DWORD(verticalUnits))};
            accepted = sendRecords(records) && accepted;
        }
        if (horizontalUnits != 0) {
            std::vector<INPUT> records{mouseRecord(MOUSEEVENTF_HWHEEL, 0, 0, DWORD(horizontalUnits))};
            accepted = sendRecords(records) && accepted;
        }
        return accepted ? AutomationResult::success() : mouseInputRefused();
    }

    AutomationResult focusApplication(std::string_view processName, std::string_view windowTitleFragment) override
    {
        const auto criteria = WindowFocusSearch::from(processName, windowTitleFragment);
        if (criteria.empty())
            return AutomationResult::failure("No target window given");
        FocusSearch search{&criteria, nullptr};
        EnumWindows(enumWindowsForFocus, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            return AutomationResult::failure(focusFailureMessage(criteria, false));
        // Already in front and not minimised: nothing to raise, nothing to wait for.
        if (GetForegroundWindow() == search.found && !IsIconic(search.found))
            return AutomationResult::success();
        ShowWindow(search.found, IsIconic(search.found) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(search.found);
        pause(80ms);
        // Windows may refuse to hand over the foreground; then the input would go elsewhere.
        if (GetForegroundWindow() != search.found)
            return AutomationResult::failure(focusFailureMessage(criteria, true));
        return AutomationResult::success();
    }

    AutomationResult launchApp(std::string_view path) override { return launchProgram(path); }
    AutomationResult runShell(std::string_view command) override
    {
        if (command.empty())
            return AutomationResult::success();
        return runPowerShell(command, std::chrono::milliseconds(0));
    }
    AutomationResult openUrl(std::string_view url) override
    {
        if (url.empty())
            return AutomationResult::success();
        return runPowerShell("Start-Process -FilePath " + powerShellLiteral(url), std::chrono::milliseconds(0));
    }
    AutomationResult openPath(std::string_view path) override
    {
        if (trimmedAscii(path).empty())
            return AutomationResult::success();
        // -LiteralPath: brackets and asterisks in the path are no wildcards.
        return runPowerShell("Invoke-Item -LiteralPath " + powerShellLiteral(path), std::chrono::milliseconds(0));
    }
    AutomationResult closeApp(std::string_view processName) override
    {
        auto name = normalizeProcessName(processName);
        if (name.empty() || name == ".exe")
            return AutomationResult::success();
        name.resize(name.size() - 4); // Get-Process names carry no ".exe"
        // An exact comparison, not -Name: that one treats * ? [ ] as wildcards.
        return runPowerShell("Get-Process | Where-Object { $_.ProcessName -eq " + powerShellLiteral(name)
                                 + " } | Stop-Process -Force -ErrorAction SilentlyContinue",
                             std::chrono::milliseconds(0));
    }
    AutomationResult runSystemOperation(SystemOperation operation) override
    {
        switch (operation) {
        case SystemOperation::lock:
            if (!LockWorkStation())
                return AutomationResult::failure("Could not lock the workstation: "
                                                 + win32::errorMessage(GetLastError()));
            return AutomationResult::success();
        case SystemOperation::sleep:
            return runSystemProgram(L"rundll32.exe", L"powrprof.dll,SetSuspendState 0,1,0");
        case SystemOperation::shutdown:
            return runSystemProgram(L"shutdown.exe", L"/s /t 0");
        }
        return AutomationResult::success();
    }

    AutomationResult setClipboardText(std::string_view text) override { return setWindowsClipboardText(text); }
    ClipboardTextResult clipboardText() override { return windowsClipboardText(); }

protected:
    AutomationResult pressVolumeKey(VolumeKey key) override
    {
        const std::uint16_t code = key == VolumeKey::up     ? VK_VOLUME_UP
                                   : key == VolumeKey::down ? VK_VOLUME_DOWN
                                                            : VK_VOLUME_MUTE;
        return tapKey(code);
    }
    AutomationResult pressMediaKey(MediaKey key) override
    {
        std::uint16_t code = VK_MEDIA_PLAY_PAUSE;
        switch (key) {
        case MediaKey::playPause:
            code = VK_MEDIA_PLAY_PAUSE;
            break;
        case MediaKey::next:
            code = VK_MEDIA_NEXT_TRACK;
            break;
        case MediaKey::previous:
            code = VK_MEDIA_PREV_TRACK;
            break;
        case MediaKey::stop:
            code = VK_MEDIA_STOP;
            break;
        }
        return tapKey(code);
    }

private:
    static AutomationResult tapKey(std::uint16_t code)
    {
        std::vector<INPUT> records{keyboardRecord(code, false, false), keyboardRecord(code, false, true)};
        return sendRecords(records) ? AutomationResult::success() : keyInputRefused();
    }
};

} // namespace

std::unique_ptr<HostAutomation> createWindowsHostAutomation()
{
    return std::make_unique<WindowsHostAutomation>();
}

} // namespace bruneld
