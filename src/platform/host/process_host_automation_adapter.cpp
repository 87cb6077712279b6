/*
 * Carries out automation requests through one of two backends picked at construction. When m_full
 * is set it does the work; otherwise keys, pointer and focus go to m_input, while processes,
 * system operations and the clipboard are handled here with QProcess, command-line tools and Qt.
 * Programs, commands, addresses and paths take the same route: empty input succeeds without
 * effect, a NUL is refused, and startDetached() launches the rest. Success there means only that
 * the process started, because nothing waits for its exit code.
 */
#include "platform/host/process_host_automation_adapter.h"

#include "platform/host/hotkey_text.h"
#include "platform/host/program_not_found.h"
#include "platform/host/window_matching.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#ifdef Q_OS_WIN
#include "platform/windows/windows_host_automation.h"
#else
#include "platform/x11/proc_process_names.h"
#include "platform/x11/x11_host_input.h"
#endif

namespace bruneld {
namespace {

// The answer for an input call when both m_full and m_input are null, so a host without a display
// reports an error instead of dereferencing null.
AutomationResult noInput()
{
    return AutomationResult::failure("No input backend: the host could not open an X11 display");
}

// Passes the size explicitly because a string_view need not end in NUL. Embedded NULs therefore
// survive the conversion, which is why callers that start processes test holdsNul() first.
QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Unix process arguments are NUL-terminated, so a started program would see only the part before
// an embedded NUL. Callers refuse such text rather than run a shortened version of it.
bool holdsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

// Detached, so the host neither waits for it nor keeps a zombie; failing to start is an error.
AutomationResult startDetached(const QString &program, const QStringList &arguments, std::string_view what)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as standard input, the child reads end of file at once and cannot
    // consume the host's own input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return AutomationResult::success();
    // The reason is optional, so the colon is added only with it: "Could not start xdg-open" or
    // "Could not start xdg-open: " and the error text.
    const auto reason = process.errorString();
    return AutomationResult::failure("Could not start " + std::string(what)
                                     + (reason.isEmpty() ? std::string() : ": " + reason.toStdString()));
}

} // namespace

ProcessHostAutomationAdapter::ProcessHostAutomationAdapter()
{
#ifdef Q_OS_WIN
    m_full = createWindowsHostAutomation();
#else
    // May leave m_input null; the input calls check for that each time, and the process and
    // clipboard calls work without it.
    m_input = createX11HostInput();
#endif
}

// Leaves m_full null on every platform, Windows included, so the process and clipboard calls run
// the code in this file.
ProcessHostAutomationAdapter::ProcessHostAutomationAdapter(std::unique_ptr<HostInput> input) : m_input(std::move(input))
{
}

ProcessHostAutomationAdapter::~ProcessHostAutomationAdapter() = default;

// Expands to several statements that return from the calling method, so it must come last in the
// body and cannot be the branch of an if without braces. m_full is tested first because m_input is
// null whenever m_full is in use. The last line has no semicolon; the caller writes it.
#define BRUNELD_FORWARD_INPUT(call)                                                                                    \
    if (m_full)                                                                                                        \
        return m_full->call;                                                                                           \
    if (!m_input)                                                                                                      \
        return noInput();                                                                                              \
    return m_input->call

AutomationResult ProcessHostAutomationAdapter::sendKeystroke(std::string_view hotkey)
{
    // Tested before the backends, so a blank hotkey succeeds even on a host without input.
    if (trimmedAscii(hotkey).empty())
        return AutomationResult::success();
    BRUNELD_FORWARD_INPUT(sendKeystroke(hotkey));
}

AutomationResult ProcessHostAutomationAdapter::sendText(std::string_view text)
{
    // Only empty text is skipped, without trimming as for hotkeys: a single space is text to be
    // typed.
    if (text.empty())
        return AutomationResult::success();
    BRUNELD_FORWARD_INPUT(sendText(text));
}

AutomationResult ProcessHostAutomationAdapter::sendMouseAction(std::string_view operation, int amount)
{
    BRUNELD_FORWARD_INPUT(sendMouseAction(operation, amount));
}

AutomationResult ProcessHostAutomationAdapter::moveMouse(int dx, int dy)
{
    BRUNELD_FORWARD_INPUT(moveMouse(dx, dy));
}

AutomationResult ProcessHostAutomationAdapter::setMouseButton(MouseButton button, bool pressed)
{
    BRUNELD_FORWARD_INPUT(setMouseButton(button, pressed));
}

AutomationResult ProcessHostAutomationAdapter::clickMouse(MouseButton button)
{
    BRUNELD_FORWARD_INPUT(clickMouse(button));
}

AutomationResult ProcessHostAutomationAdapter::scrollMouse(int verticalUnits, int horizontalUnits)
{
    BRUNELD_FORWARD_INPUT(scrollMouse(verticalUnits, horizontalUnits));
}

AutomationResult ProcessHostAutomationAdapter::sendVolumeAction(std::string_view direction, int count)
{
    BRUNELD_FORWARD_INPUT(sendVolumeAction(direction, count));
}

AutomationResult ProcessHostAutomationAdapter::sendMediaAction(std::string_view operation)
{
    BRUNELD_FORWARD_INPUT(sendMediaAction(operation));
}

AutomationResult ProcessHostAutomationAdapter::focusApplication(std::string_view processName,
                                                                std::string_view windowTitle)
{
    BRUNELD_FORWARD_INPUT(focusApplication(processName, windowTitle));
}

bool ProcessHostAutomationAdapter::isTargetInFront(std::string_view processName, std::string_view windowTitle)
{
    if (m_full)
        return m_full->isTargetInFront(processName, windowTitle);
    // Written out instead of using the macro because the result is a bool: without an input
    // backend the answer is false, not an error.
    return m_input && m_input->isTargetInFront(processName, windowTitle);
}

// Passes the backend's optional through unchanged, an empty one included. A blank hotkey and a
// missing backend both give a filled optional, so the caller gets a final result in those cases.
std::optional<AutomationResult> ProcessHostAutomationAdapter::sendKeystrokeAtOnce(std::string_view hotkey)
{
    if (trimmedAscii(hotkey).empty())
        return AutomationResult::success();
    BRUNELD_FORWARD_INPUT(sendKeystrokeAtOnce(hotkey));
}

#undef BRUNELD_FORWARD_INPUT

AutomationResult ProcessHostAutomationAdapter::launchApp(std::string_view path)
{
    if (m_full)
        return m_full->launchApp(path);
    // These checks come after the m_full branch, so on that backend an empty path is its own to
    // judge.
    if (path.empty())
        return AutomationResult::success();
    if (holdsNul(path))
        return AutomationResult::failure("Could not start the program: the path holds a NUL character");
    // A name without a folder is looked up on PATH, as the start would; a path must lead to an
    // executable file.
    const QString program = qText(path);
    // The whole text is one program name, with no splitting into arguments: "gedit a.txt" is
    // searched for on PATH as a single name with a space in it. The isFile() test is needed
    // because folders usually carry the execute permission too.
    const bool found = program.contains(QLatin1Char('/'))
                           ? QFileInfo(program).isFile() && QFileInfo(program).isExecutable()
                           : !QStandardPaths::findExecutable(program).isEmpty();
    if (!found)
        return AutomationResult::failure(programNotFoundMessage(path));
    return startDetached(program, {}, path);
}

AutomationResult ProcessHostAutomationAdapter::runShell(std::string_view command)
{
    if (m_full)
        return m_full->runShell(command);
    if (command.empty())
        return AutomationResult::success();
    // Refused outright, since the shell would otherwise run only the first part of the command.
    if (holdsNul(command))
        return AutomationResult::failure("Could not run the command: it holds a NUL character");
    // The user's own command, as written.
    return startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), qText(command)}, "/bin/sh");
}

AutomationResult ProcessHostAutomationAdapter::openUrl(std::string_view url)
{
    if (m_full)
        return m_full->openUrl(url);
    // Must come before url.front() below, which is undefined on an empty view.
    if (url.empty())
        return AutomationResult::success();
    // One argument, no shell: the address is data. A leading "-" would read as an option.
    if (holdsNul(url) || url.front() == '-')
        return AutomationResult::failure("Not an address: " + std::string(url));
    return startDetached(QStringLiteral("xdg-open"), {qText(url)}, "xdg-open");
}

AutomationResult ProcessHostAutomationAdapter::openPath(std::string_view path)
{
    if (m_full)
        return m_full->openPath(path);
    // Trimming serves only this test. The path is passed on as given, because spaces can belong to
    // a file name; a path that gets past here has a first character for front() to read.
    if (trimmedAscii(path).empty())
        return AutomationResult::success();
    if (holdsNul(path))
        return AutomationResult::failure("Not a path: it holds a NUL character");
    // "./-x" is the same file as "-x" and cannot read as an option.
    const auto argument = path.front() == '-' ? "./" + qText(path) : qText(path);
    return startDetached(QStringLiteral("xdg-open"), {argument}, "xdg-open");
}

AutomationResult ProcessHostAutomationAdapter::closeApp(std::string_view processName)
{
    if (m_full)
        return m_full->closeApp(processName);
#ifndef Q_OS_WIN
    // Normalising gives "firefox.exe" for "Firefox", an empty string for blank input and a bare
    // ".exe" for a name ending in a separator, such as "/opt/". The last two name no process, so
    // nothing is terminated.
    const auto name = normalizeProcessName(processName);
    if (name.empty() || name == ".exe")
        return AutomationResult::success();
    // Exact names from /proc: no pattern, no shell.
    terminateProcessesNamed(name);
#endif
    return AutomationResult::success();
}

AutomationResult ProcessHostAutomationAdapter::runSystemOperation(SystemOperation operation)
{
    if (m_full)
        return m_full->runSystemOperation(operation);
    // There is no default label, so compilers can warn when a new SystemOperation has no case. A
    // value outside the enumeration falls through to the final return and does nothing.
    switch (operation) {
    case SystemOperation::lock:
        return startDetached(QStringLiteral("loginctl"), {QStringLiteral("lock-session")}, "loginctl");
    case SystemOperation::sleep:
        return startDetached(QStringLiteral("systemctl"), {QStringLiteral("suspend")}, "systemctl");
    case SystemOperation::shutdown:
        return startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")}, "systemctl");
    }
    return AutomationResult::success();
}

AutomationResult ProcessHostAutomationAdapter::setClipboardText(std::string_view text)
{
    if (m_full)
        return m_full->setClipboardText(text);
    // QGuiApplication::clipboard() needs a GUI application. The cast gives null both when the
    // instance is a plain QCoreApplication and when there is none, and either case becomes an
    // error result.
    auto *clipboard =
        qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return AutomationResult::failure("No clipboard: the host has no GUI application");
    clipboard->setText(qText(text));
    return AutomationResult::success();
}

ClipboardTextResult ProcessHostAutomationAdapter::clipboardText()
{
    if (m_full)
        return m_full->clipboardText();
    auto *clipboard =
        qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return {std::nullopt, "No clipboard: the host has no GUI application"};
    // An empty clipboard gives an empty string, which stays distinct from the nullopt of the
    // failure above.
    return {clipboard->text().toStdString(), {}};
}

} // namespace bruneld
