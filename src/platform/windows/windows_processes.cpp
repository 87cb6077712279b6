/*
 * Starts programs and moves clipboard text through Win32. The starting functions differ in how
 * they build the path, command line and flags, then share one helper that calls CreateProcessW and
 * turns its error into a result. The clipboard functions share a retrying open, and once it
 * succeeds they close the clipboard again before returning.
 */
#include "platform/windows/windows_processes.h"

#include "platform/host/program_not_found.h"
#include "platform/host/shell_quoting.h"
#include "platform/windows/win32.h"

#include <cstring>
#include <thread>

namespace bruneld {
namespace {

// Starts a process; closes its handles unless the caller waits for it.
AutomationResult startProcess(const std::wstring &program, std::wstring commandLine, DWORD flags,
                              std::chrono::milliseconds wait, std::string_view what)
{
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    // With the path passed separately, Windows does not look for the program along the search
    // path. CreateProcessW may write into the command line buffer, so the helper takes that string
    // by value.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_EXE_FORMAT)
            return AutomationResult::failure(programNotFoundMessage(what));
        return AutomationResult::failure("Could not start " + std::string(what) + ": " + win32::errorMessage(error));
    }
    // The wait's result is dropped: a process still running at the time limit also counts as
    // success. Closing the handles below does not end it.
    if (wait.count() > 0)
        WaitForSingleObject(process.hProcess, DWORD(wait.count()));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return AutomationResult::success();
}

std::wstring quotedProgram(const std::wstring &program)
{
    return L"\"" + program + L"\"";
}

} // namespace

AutomationResult runPowerShell(std::string_view command, std::chrono::milliseconds wait)
{
    const std::wstring program = win32::systemDirectory() + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
    std::wstring commandLine = quotedProgram(program) + L" -NoProfile -NonInteractive -EncodedCommand "
                               + win32::widened(powerShellEncodedCommand(command));
    return startProcess(program, std::move(commandLine), CREATE_NO_WINDOW, wait, "PowerShell");
}

AutomationResult launchProgram(std::string_view path)
{
    if (path.empty())
        return AutomationResult::success();
    const std::wstring program = win32::widened(path);
    // An embedded NUL would cut the path short at c_str(), and a quote would end the quoted
    // program name early, turning the rest into arguments.
    if (program.empty() || program.find(L'\0') != std::wstring::npos || program.find(L'"') != std::wstring::npos)
        return AutomationResult::failure("Could not start " + std::string(path) + ": not a valid path");
    return startProcess(program, quotedProgram(program), 0, std::chrono::milliseconds(0), path);
}

AutomationResult runSystemProgram(std::wstring_view program, std::wstring_view arguments)
{
    const std::wstring path = win32::systemDirectory() + L"\\" + std::wstring(program);
    return startProcess(path, quotedProgram(path) + L" " + std::wstring(arguments), CREATE_NO_WINDOW,
                        std::chrono::milliseconds(0), win32::narrowed(program));
}

namespace {

// Another program may hold the clipboard for a moment.
bool openClipboard()
{
    // Ten tries with 10 ms after each failure: a clipboard that stays busy blocks the caller for
    // about 100 ms.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

AutomationResult setWindowsClipboardText(std::string_view text)
{
    const std::wstring wide = win32::widened(text);
    if (!openClipboard())
        return AutomationResult::failure("Could not open the clipboard: " + win32::errorMessage(GetLastError()));
    // SetClipboardData needs movable memory. The extra unit holds the terminator: "abc" takes (3 +
    // 1) * 2 = 8 bytes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    bool placed = false;
    if (memory) {
        if (void *target = GlobalLock(memory)) {
            std::memcpy(target, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(memory);
            // The old content is emptied only once the new text is ready, so a failed allocation
            // or lock leaves it in place.
            placed = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
    }
    // Read before GlobalFree and CloseClipboard, which could overwrite the error.
    const DWORD error = GetLastError();
    // After a successful SetClipboardData the memory belongs to the system.
    if (memory && !placed)
        GlobalFree(memory);
    CloseClipboard();
    return placed ? AutomationResult::success()
                  : AutomationResult::failure("Could not set the clipboard: " + win32::errorMessage(error));
}

ClipboardTextResult windowsClipboardText()
{
    if (!openClipboard())
        return {std::nullopt, "Could not open the clipboard: " + win32::errorMessage(GetLastError())};
    // A clipboard without Unicode text gives an empty string and no error; nullopt is kept for a
    // failed open.
    ClipboardTextResult result{std::string(), {}};
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *text = static_cast<const wchar_t *>(GlobalLock(data))) {
            // The block can be larger than its text or lack a terminator, so its size bounds the
            // scan: 8 bytes holding "ab", NUL, "x" give length 2.
            const std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < limit && text[length] != L'\0')
                ++length;
            result.text = win32::narrowed(std::wstring_view(text, length));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}

} // namespace bruneld
