/*
 * Carries keyboard, mouse and window-focus calls to the host's automation, through a worker thread
 * when there is one and directly otherwise. The coroutine methods wrap a call as an InputCall and
 * await its result in input(), while DetachedInput offers the same input as plain calls that
 * return once queued and log late failures. Both post to the same worker, and an open wheel call
 * is closed whenever another call is queued, so later turns cannot overtake it. Keystrokes may
 * skip the worker when it is idle. Launching, opening, closing and system operations are called
 * directly, outside the queue.
 */
#include "platform/host/automation_queue.h"

#include "platform/host/automation_worker.h"
#include "shared/runtime/log.h"

#include <QCoro/QCoroFuture>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace bruneld {
namespace {

// The path without a worker: the call runs on the caller's thread, and a std::exception becomes a
// failure result, so callers see one kind of error.
AutomationResult runHere(const AutomationQueue::InputCall &call, HostInput &input)
{
    try {
        return call(input);
    } catch (const std::exception &error) {
        return AutomationResult::failure(std::string("The automation failed: ") + error.what());
    }
}

// A failure to tell is the answer that sends the call to the worker.
bool targetInFront(HostInput &input, std::string_view processName, std::string_view windowTitle)
{
    try {
        return input.isTargetInFront(processName, windowTitle);
    } catch (...) {
        return false;
    }
}

} // namespace

// HostInput for callers that do not wait. With a worker, success means only that the call was
// queued; its real failure reaches the log later, through m_context. Without a worker the call
// runs at once and its own result is returned. Wheel turns are the special case: they are merged
// and limited, so a fast wheel cannot fill the queue.
class AutomationQueue::DetachedInput final : public HostInput
{
public:
    DetachedInput(HostInput &direct, AutomationWorker *worker, std::string logTag)
        : m_direct(direct)
        , m_worker(worker)
        , m_logTag(std::move(logTag))
    {
    }

    AutomationResult sendKeystroke(std::string_view hotkey) override
    {
        // The text is copied into the job because the worker may run it after the caller's
        // string_view has lost its buffer. The other methods taking views do the same.
        return run("Key input",
                   [hotkey = std::string(hotkey)](HostInput &input) { return input.sendKeystroke(hotkey); });
    }
    AutomationResult sendText(std::string_view text) override
    {
        return run("Text input", [text = std::string(text)](HostInput &input) { return input.sendText(text); });
    }
    AutomationResult sendMouseAction(std::string_view operation, int amount) override
    {
        return run("Mouse operation", [operation = std::string(operation), amount](HostInput &input) {
            return input.sendMouseAction(operation, amount);
        });
    }
    AutomationResult moveMouse(int dx, int dy) override
    {
        return run("Pointer move", [dx, dy](HostInput &input) { return input.moveMouse(dx, dy); });
    }
    AutomationResult setMouseButton(MouseButton button, bool pressed) override
    {
        return run(pressed ? "Button press" : "Button release",
                   [button, pressed](HostInput &input) { return input.setMouseButton(button, pressed); });
    }
    AutomationResult clickMouse(MouseButton button) override
    {
        return run("Click", [button](HostInput &input) { return input.clickMouse(button); });
    }
    AutomationResult scrollMouse(int verticalUnits, int horizontalUnits) override
    {
        // Without a worker nothing piles up, so the turn goes out unmerged and without the limit.
        if (!m_worker)
            return runHere([=](HostInput &input) { return input.scrollMouse(verticalUnits, horizontalUnits); },
                           m_direct);
        return queueWheel(verticalUnits, horizontalUnits);
    }
    AutomationResult sendVolumeAction(std::string_view direction, int count) override
    {
        return run("Volume keys", [direction = std::string(direction), count](HostInput &input) {
            return input.sendVolumeAction(direction, count);
        });
    }
    AutomationResult sendMediaAction(std::string_view operation) override
    {
        return run("Media key",
                   [operation = std::string(operation)](HostInput &input) { return input.sendMediaAction(operation); });
    }
    AutomationResult focusApplication(std::string_view processName, std::string_view windowTitle) override
    {
        return run("Window focus", [processName = std::string(processName), windowTitle = std::string(windowTitle)](
                                       HostInput &input) { return input.focusApplication(processName, windowTitle); });
    }

    // The queue posted a call of its own: later wheel turns go behind it.
    void closeWheel() { m_openWheel.reset(); }

private:
    // The wheel units of one queued wheel call. Turns join it until the worker takes them.
    struct PendingWheel
    {
        // Guards the fields below, which the caller's thread adds to while the worker may be
        // taking them.
        std::mutex mutex;
        long long vertical = 0;
        long long horizontal = 0;
        // Sums the sizes of the turns, not their net amount: +120 and then -120 leave vertical at
        // 0 but units at 240, and 240 must be given back.
        long long units = 0; // what was counted into m_queuedWheelUnits for it
        bool taken = false;
    };

    // One wheel notch is 120 units, so the limit is kept in units and partial notches count
    // exactly.
    static constexpr long long maxQueuedWheelUnits = 120LL * maxQueuedWheelNotches;

    // The label is kept as a bare pointer until the job has run, so it must be a string literal or
    // live equally long.
    AutomationResult run(const char *what, InputCall call)
    {
        if (!m_worker)
            return runHere(call, m_direct);
        // Whatever comes after this call must not be overtaken by a later wheel turn.
        closeWheel();
        post(what, std::move(call));
        return AutomationResult::success();
    }

    void post(const char *what, InputCall call)
    {
        // m_context makes the failure arrive on its own thread, and it must still exist then; the
        // tag is copied so that logging needs nothing else from this object.
        m_worker->post(std::move(call), &m_context, [tag = m_logTag, what](const AutomationResult &result) {
            logLine(tag, std::string(what) + " failed: " + result.error);
        });
    }

    // Vertical movement gets the free room first and horizontal what is left. With 50 units free,
    // a turn of (-120, 30) is cut to (-50, 0); with 200 free it passes whole. The arguments are
    // long long so that taking the absolute value of any int cannot overflow.
    AutomationResult queueWheel(long long vertical, long long horizontal)
    {
        const long long room = std::max(0LL, maxQueuedWheelUnits - m_queuedWheelUnits->load());
        const long long keptVertical = std::clamp(vertical, -room, room);
        const long long rest = room - std::abs(keptVertical);
        const long long keptHorizontal = std::clamp(horizontal, -rest, rest);
        if (keptVertical != vertical || keptHorizontal != horizontal) {
            // Logged once per run of dropped turns; a turn that fits whole resets the flag, so the
            // next overflow is logged again.
            if (!m_droppingWheel)
                logLine(m_logTag,
                        "Wheel input beyond " + std::to_string(maxQueuedWheelNotches) + " queued notches dropped");
            m_droppingWheel = true;
        } else {
            m_droppingWheel = false;
        }
        const long long units = std::abs(keptVertical) + std::abs(keptHorizontal);
        // A turn cut to nothing must not post an empty job.
        if (units == 0)
            return AutomationResult::success();
        // Counted before the units become visible to the worker, which subtracts them when it
        // takes the call; the other order could bring the count below zero.
        m_queuedWheelUnits->fetch_add(units);
        if (m_openWheel) {
            std::lock_guard lock(m_openWheel->mutex);
            // Checked under the lock: once the worker has set taken, units added here would be
            // lost, so a new call is started instead.
            if (!m_openWheel->taken) {
                m_openWheel->vertical += keptVertical;
                m_openWheel->horizontal += keptHorizontal;
                m_openWheel->units += units;
                return AutomationResult::success();
            }
        }
        auto wheel = std::make_shared<PendingWheel>();
        wheel->vertical = keptVertical;
        wheel->horizontal = keptHorizontal;
        wheel->units = units;
        m_openWheel = wheel;
        // The job holds the wheel and the counter by shared pointer and does not use this object.
        // It reads the totals only when it runs, so every turn merged until then goes out as one
        // scroll.
        post("Wheel", [wheel, queued = m_queuedWheelUnits](HostInput &input) {
            long long verticalUnits = 0;
            long long horizontalUnits = 0;
            {
                std::lock_guard lock(wheel->mutex);
                // Set in the same locked step that reads the totals, so a turn either is part of
                // this scroll or opens the next one. The lock is released before scrolling, so a
                // slow scroll does not hold up the caller.
                wheel->taken = true;
                verticalUnits = wheel->vertical;
                horizontalUnits = wheel->horizontal;
                queued->fetch_sub(wheel->units);
            }
            // Turns in opposite directions can cancel out, as +120 and -120 do; then there is
            // nothing to send.
            if (verticalUnits == 0 && horizontalUnits == 0)
                return AutomationResult::success();
            return input.scrollMouse(int(verticalUnits), int(horizontalUnits));
        });
        return AutomationResult::success();
    }

    HostInput &m_direct;
    AutomationWorker *m_worker;
    std::string m_logTag;
    // Receiver for the worker's failure reports.
    QObject m_context; // on the GUI thread: late failures are logged there
    // The wheel call posted last, while nothing else was posted after it.
    std::shared_ptr<PendingWheel> m_openWheel;
    // Wheel units in calls the worker has not taken yet.
    std::shared_ptr<std::atomic<long long>> m_queuedWheelUnits = std::make_shared<std::atomic<long long>>(0);
    // True while the latest turn was cut, to keep the log to one line per overflow.
    bool m_droppingWheel = false;
};

// Without Thread::worker m_worker stays null, and that null is what the rest of the class tests to
// run calls directly.
AutomationQueue::AutomationQueue(HostAutomation &automation, Thread thread) : m_automation(automation)
{
    if (thread == Thread::worker)
        m_worker = std::make_unique<AutomationWorker>(automation);
}

AutomationQueue::~AutomationQueue()
{
    // The worker first: the detached input's context must outlive every call it posted.
    m_worker.reset();
    m_detached.reset();
}

// Made on first use and then shared: later calls return the same object, which keeps the log tag
// of the first call. The reference is valid as long as the queue.
HostInput &AutomationQueue::detachedInput(std::string logTag)
{
    if (!m_detached)
        m_detached = std::make_unique<DetachedInput>(m_automation, m_worker.get(), std::move(logTag));
    return *m_detached;
}

// The common way for awaited input. Without a worker the call has already run when the task is
// returned; with one, the caller resumes when the worker has finished it.
QCoro::Task<AutomationResult> AutomationQueue::input(InputCall call)
{
    m_thread.check("AutomationQueue input");
    if (!m_worker)
        co_return runHere(call, m_automation);
    // A wheel turn made after this call must not join a wheel call queued before it, or it would
    // run too early.
    if (m_detached)
        m_detached->closeWheel();
    auto future = m_worker->submit(std::move(call));
    co_return co_await future;
}

// A direct call is allowed only while the worker is idle, since it would otherwise overtake queued
// input. Without a worker this is false as well, and input() then makes the call on this thread
// anyway.
bool AutomationQueue::mayCallHere() const
{
    m_thread.check("AutomationQueue input");
    return m_worker && m_worker->isIdle();
}

// Empty means the chord cannot be sent without waiting and must go through the worker. An
// exception becomes a failure instead of empty, so a chord that may be partly sent is not sent a
// second time.
std::optional<AutomationResult> AutomationQueue::keystrokeAtOnce(std::string_view hotkey)
{
    try {
        return m_automation.sendKeystrokeAtOnce(hotkey);
    } catch (const std::exception &error) {
        return AutomationResult::failure(std::string("The automation failed: ") + error.what());
    } catch (...) {
        return AutomationResult::failure("The automation failed");
    }
}

QCoro::Task<AutomationResult> AutomationQueue::sendKeystroke(std::string hotkey)
{
    // A chord that waits for nothing costs less than the hop to the worker and back.
    if (mayCallHere())
        if (std::optional<AutomationResult> sent = keystrokeAtOnce(hotkey))
            co_return std::move(*sent);
    // Reached with the hotkey still intact, because the attempt above only viewed it. The job owns
    // the text from here on.
    InputCall call = [hotkey = std::move(hotkey)](HostInput &input) { return input.sendKeystroke(hotkey); };
    co_return co_await input(std::move(call));
}

QCoro::Task<AutomationResult> AutomationQueue::sendText(std::string text)
{
    InputCall call = [text = std::move(text)](HostInput &input) { return input.sendText(text); };
    co_return co_await input(std::move(call));
}

QCoro::Task<AutomationResult> AutomationQueue::sendMouseAction(std::string operation, int amount)
{
    InputCall call = [operation = std::move(operation), amount](HostInput &input) {
        return input.sendMouseAction(operation, amount);
    };
    co_return co_await input(std::move(call));
}

QCoro::Task<AutomationResult> AutomationQueue::sendVolumeAction(std::string direction, int count)
{
    InputCall call = [direction = std::move(direction), count](HostInput &input) {
        return input.sendVolumeAction(direction, count);
    };
    co_return co_await input(std::move(call));
}

QCoro::Task<AutomationResult> AutomationQueue::sendMediaAction(std::string operation)
{
    InputCall call = [operation = std::move(operation)](HostInput &input) { return input.sendMediaAction(operation); };
    co_return co_await input(std::move(call));
}

QCoro::Task<AutomationResult> AutomationQueue::focusApplication(std::string processName, std::string windowTitle)
{
    InputCall call = [processName = std::move(processName), windowTitle = std::move(windowTitle)](HostInput &input) {
        return input.focusApplication(processName, windowTitle);
    };
    co_return co_await input(std::move(call));
}

// Focuses a window and sends the chord as one job, so no other queued input can come between the
// two. The focused flag tells the failures apart: false means the window was not brought to the
// front and no key was sent, true with a failed input means the keystroke itself failed.
QCoro::Task<AutomationQueue::FocusedInput> AutomationQueue::sendKeystrokeTo(std::string processName,
                                                                            std::string windowTitle, std::string hotkey)
{
    // With the target already in front there is nothing to focus, so the chord may go out
    // directly. If it cannot, the job below does both steps, with strings that are not moved from
    // yet.
    if (mayCallHere() && targetInFront(m_automation, processName, windowTitle))
        if (std::optional<AutomationResult> sent = keystrokeAtOnce(hotkey))
            co_return FocusedInput{.focused = true, .input = std::move(*sent)};
    // Written by the job before its result is handed back, read after it was.
    auto focused = std::make_shared<bool>(false);
    InputCall call = [focused, processName = std::move(processName), windowTitle = std::move(windowTitle),
                      hotkey = std::move(hotkey)](HostInput &input) {
        AutomationResult focus = input.focusApplication(processName, windowTitle);
        // Stop here, or the chord would land in whichever window has the focus now.
        if (!focus)
            return focus;
        *focused = true;
        return input.sendKeystroke(hotkey);
    };
    AutomationResult result = co_await input(std::move(call));
    co_return FocusedInput{.focused = *focused, .input = std::move(result)};
}

// This and the methods below call the automation on the current thread and await nothing, so the
// work is done when the task is returned. They bypass the worker: input queued earlier may still
// be waiting when they run.
QCoro::Task<AutomationResult> AutomationQueue::launchApp(std::string path)
{
    m_thread.check("AutomationQueue::launchApp");
    co_return m_automation.launchApp(path);
}

QCoro::Task<AutomationResult> AutomationQueue::runShell(std::string command)
{
    m_thread.check("AutomationQueue::runShell");
    co_return m_automation.runShell(command);
}

QCoro::Task<AutomationResult> AutomationQueue::openUrl(std::string url)
{
    m_thread.check("AutomationQueue::openUrl");
    co_return m_automation.openUrl(url);
}

QCoro::Task<AutomationResult> AutomationQueue::openPath(std::string path)
{
    m_thread.check("AutomationQueue::openPath");
    co_return m_automation.openPath(path);
}

// Not ordered with queued input: a keystroke meant for the program must be awaited before closing
// it, or the program may be gone when the key is sent.
QCoro::Task<AutomationResult> AutomationQueue::closeApp(std::string processName)
{
    m_thread.check("AutomationQueue::closeApp");
    co_return m_automation.closeApp(processName);
}

// Runs ahead of whatever the worker still holds, so await earlier input first if it has to take
// effect before the operation.
QCoro::Task<AutomationResult> AutomationQueue::runSystemOperation(SystemOperation operation)
{
    m_thread.check("AutomationQueue::runSystemOperation");
    co_return m_automation.runSystemOperation(operation);
}

} // namespace bruneld
