/*
 * Checks in which order and on which thread the queue hands calls to its backend, with and without
 * a worker. The backend here records each call; it can also be held inside a keystroke, told to
 * fail, or told what its shortcuts answer. The tests with a backlog hold it, queue more calls
 * behind the held one, release it and compare the recorded lines. The test's thread and the worker
 * both use the recorder, so its state is guarded by one mutex.
 */
#include "platform/host/automation_queue.h"

#include "support/log_capture.h"
#include "support/run_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace bruneld {

// The tests' way to whether the queue has a worker.
struct AutomationQueueParts
{
    static bool usesWorker(const AutomationQueue &queue) { return queue.usesWorker(); }
};

namespace {

using namespace std::chrono_literals;
using test::runTask;
using ::testing::ElementsAre;

// Records each call with the thread it ran on. sendKeystroke can be held until released, as a
// backend held up by a window manager would be.
class ThreadRecordingAutomation final : public HostAutomation
{
public:
    struct Call
    {
        std::string line;
        // Only compared, never dereferenced, so it does not matter if the thread has ended by
        // then.
        QThread *thread;
    };

    // Returns a copy, so a test can walk the calls while the worker goes on adding to them.
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<Call> queries() const
    {
        std::lock_guard lock(m_mutex);
        return m_queries;
    }
    // Takes no lock of its own: calls() locks the mutex, which is not recursive, so a lock held
    // here would block for good.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const auto &call : calls())
            result.push_back(call.line);
        return result;
    }
    // Stops keystrokes that have not yet passed their wait, so call it before queueing the one to
    // be held. Other calls, sendKeystrokeAtOnce among them, are not held.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        // Notified after the mutex is given up, so the woken keystroke can take it straight away.
        m_released.notify_all();
    }
    // Applies to each recorded call from now on; an empty message makes them succeed again.
    void failWith(std::string message)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(message);
    }
    // Fails focusApplication alone, and takes precedence over the message from failWith.
    void failFocusWith(std::string message)
    {
        std::lock_guard lock(m_mutex);
        m_focusFailure = std::move(message);
    }
    // What the shortcuts that never wait answer: whether a chord goes at once, whether the
    // target is known to be in front.
    void offerShortcuts(bool keysAtOnce, bool targetInFront)
    {
        std::lock_guard lock(m_mutex);
        m_keysAtOnce = keysAtOnce;
        m_targetInFront = targetInFront;
    }

    AutomationResult sendKeystroke(std::string_view hotkey) override
    {
        std::unique_lock lock(m_mutex);
        // The wait gives up the mutex, so release() and the readers can get in while the keystroke
        // is held. It returns with the mutex locked again, hence recordLocked below and not
        // record.
        m_released.wait(lock, [this] { return !m_held; });
        return recordLocked("sendKeystroke(" + std::string(hotkey) + ")");
    }
    AutomationResult sendText(std::string_view text) override { return record("sendText(" + std::string(text) + ")"); }
    AutomationResult sendMouseAction(std::string_view operation, int amount) override
    {
        return record("sendMouseAction(" + std::string(operation) + ", " + std::to_string(amount) + ")");
    }
    AutomationResult moveMouse(int dx, int dy) override
    {
        return record("moveMouse(" + std::to_string(dx) + ", " + std::to_string(dy) + ")");
    }
    AutomationResult setMouseButton(MouseButton, bool pressed) override
    {
        return record(pressed ? "buttonDown" : "buttonUp");
    }
    AutomationResult clickMouse(MouseButton) override { return record("clickMouse"); }
    AutomationResult scrollMouse(int vertical, int horizontal) override
    {
        return record("scrollMouse(" + std::to_string(vertical) + ", " + std::to_string(horizontal) + ")");
    }
    AutomationResult sendVolumeAction(std::string_view direction, int count) override
    {
        return record("sendVolumeAction(" + std::string(direction) + ", " + std::to_string(count) + ")");
    }
    AutomationResult sendMediaAction(std::string_view operation) override
    {
        return record("sendMediaAction(" + std::string(operation) + ")");
    }
    AutomationResult focusApplication(std::string_view processName, std::string_view windowTitle) override
    {
        // record() locks and unlocks by itself, so the lock for m_focusFailure may only be taken
        // after it. A focus that fails is recorded all the same.
        AutomationResult result =
            record("focusApplication(" + std::string(processName) + ", " + std::string(windowTitle) + ")");
        std::lock_guard lock(m_mutex);
        return m_focusFailure.empty() ? result : AutomationResult::failure(m_focusFailure);
    }
    bool isTargetInFront(std::string_view processName, std::string_view windowTitle) override
    {
        std::lock_guard lock(m_mutex);
        // Goes to its own list, so the expected call lists name actions only.
        m_queries.push_back({"isTargetInFront(" + std::string(processName) + ", " + std::string(windowTitle) + ")",
                             QThread::currentThread()});
        return m_targetInFront;
    }
    std::optional<AutomationResult> sendKeystrokeAtOnce(std::string_view hotkey) override
    {
        std::lock_guard lock(m_mutex);
        // No value means the chord cannot go at once, and nothing is recorded. That differs from a
        // failure, which is recorded and is the final answer.
        if (!m_keysAtOnce)
            return std::nullopt;
        return recordLocked("sendKeystrokeAtOnce(" + std::string(hotkey) + ")");
    }
    AutomationResult launchApp(std::string_view path) override
    {
        return record("launchApp(" + std::string(path) + ")");
    }
    AutomationResult runShell(std::string_view command) override
    {
        return record("runShell(" + std::string(command) + ")");
    }
    AutomationResult openUrl(std::string_view url) override { return record("openUrl(" + std::string(url) + ")"); }
    AutomationResult openPath(std::string_view path) override { return record("openPath(" + std::string(path) + ")"); }
    AutomationResult closeApp(std::string_view name) override { return record("closeApp(" + std::string(name) + ")"); }
    AutomationResult runSystemOperation(SystemOperation) override { return record("runSystemOperation"); }
    AutomationResult setClipboardText(std::string_view) override { return record("setClipboardText"); }
    ClipboardTextResult clipboardText() override { return {}; }

private:
    AutomationResult record(std::string line)
    {
        std::lock_guard lock(m_mutex);
        return recordLocked(std::move(line));
    }
    // The caller must hold m_mutex. The call is noted before its outcome is chosen, so refused
    // calls show up in the lists too.
    AutomationResult recordLocked(std::string line)
    {
        m_calls.push_back({std::move(line), QThread::currentThread()});
        return m_failure.empty() ? AutomationResult::success() : AutomationResult::failure(m_failure);
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<Call> m_calls;
    std::vector<Call> m_queries; // questions that change nothing, kept apart from the calls
    bool m_held = false;
    std::string m_failure;
    std::string m_focusFailure;
    bool m_keysAtOnce = false;
    bool m_targetInFront = false;
};

// Awaits each call before making the next, so the three never overlap. Gives one error text per
// call, empty on success. The queue is held by reference and must outlive the task.
QCoro::Task<std::vector<std::string>> pressThenFocusThenLaunch(AutomationQueue &queue)
{
    std::vector<std::string> errors;
    errors.push_back((co_await queue.sendKeystroke("ctrl+z")).error);
    errors.push_back((co_await queue.focusApplication("code", "Report")).error);
    errors.push_back((co_await queue.launchApp("/usr/bin/true")).error);
    co_return errors;
}

TEST(AutomationQueue, WithoutWorkerEveryCallRunsOnTheCallingThreadAtOnce)
{
    // Declared before the queue and so destroyed after it: a queue that stops still runs what is
    // waiting and needs its backend for that.
    ThreadRecordingAutomation automation;
    AutomationQueue queue(automation);
    EXPECT_FALSE(AutomationQueueParts::usesWorker(queue));
    auto task = queue.sendKeystroke("a");
    EXPECT_TRUE(task.isReady()); // no event loop needed: test doubles stay synchronous
    EXPECT_THAT(runTask(pressThenFocusThenLaunch(queue)), ElementsAre("", "", ""));
    for (const auto &call : automation.calls())
        EXPECT_EQ(call.thread, QThread::currentThread()) << call.line;
    // Without a worker, detached input has reached the backend by the time the call returns, so
    // the line can be checked at once.
    EXPECT_TRUE(queue.detachedInput("Trackpad").moveMouse(1, 2));
    EXPECT_EQ(automation.lines().back(), "moveMouse(1, 2)");
}

TEST(AutomationQueue, InputRunsInOrderOnItsOwnThreadAndTheRestHere)
{
    ThreadRecordingAutomation automation;
    AutomationQueue queue(automation, AutomationQueue::Thread::worker);
    EXPECT_TRUE(AutomationQueueParts::usesWorker(queue));
    // The coroutine runs on this thread and resumes here after each call, although the first two
    // calls run on the worker.
    EXPECT_THAT(runTask(pressThenFocusThenLaunch(queue)), ElementsAre("", "", ""));
    const auto calls = automation.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].line, "sendKeystroke(ctrl+z)");
    EXPECT_EQ(calls[1].line, "focusApplication(code, Report)");
    EXPECT_EQ(calls[2].line, "launchApp(/usr/bin/true)");
    EXPECT_NE(calls[0].thread, QThread::currentThread());
    EXPECT_EQ(calls[1].thread, calls[0].thread);          // one worker for every input call
    EXPECT_EQ(calls[2].thread, QThread::currentThread()); // programs start from the GUI thread

    // The message has to travel from the worker back to the awaiting caller.
    automation.failWith("refused");
    EXPECT_EQ(runTask(queue.sendMediaAction("next")).error, "refused");
}

TEST(AutomationQueue, KeysAfterAFocusGoInOneCallOnlyOnceTheTargetIsInFront)
{
    // Both modes must give the same lines; only the thread differs, and the checks below merely
    // ask that focus and keys share one.
    for (const auto thread : {AutomationQueue::Thread::caller, AutomationQueue::Thread::worker}) {
        SCOPED_TRACE(thread == AutomationQueue::Thread::worker ? "worker" : "caller");
        ThreadRecordingAutomation automation;
        AutomationQueue queue(automation, thread);
        const auto sent = runTask(queue.sendKeystrokeTo("code", "Report", "ctrl+z"));
        EXPECT_TRUE(sent.focused);
        EXPECT_TRUE(sent.input) << sent.input.error;
        const auto calls = automation.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].line, "focusApplication(code, Report)");
        EXPECT_EQ(calls[1].line, "sendKeystroke(ctrl+z)");
        EXPECT_EQ(calls[0].thread, calls[1].thread);

        automation.failFocusWith("no such window");
        const auto missed = runTask(queue.sendKeystrokeTo("code", "Report", "ctrl+s"));
        EXPECT_FALSE(missed.focused);
        // No keys were sent, so the input part of the answer carries the focus error.
        EXPECT_EQ(missed.input.error, "no such window");
        EXPECT_EQ(automation.lines().back(), "focusApplication(code, Report)") << "no keys without the target";
    }
}

// A chord the backend can send without waiting skips the hop to the worker, but never overtakes
// input still queued there; one it cannot send that way, or a target not known to be in front,
// takes the full calls on the worker.
TEST(AutomationQueue, KeysThatWaitForNothingGoFromHereOnceTheWorkerIsIdle)
{
    ThreadRecordingAutomation automation;
    AutomationQueue queue(automation, AutomationQueue::Thread::worker);
    QThread *const here = QThread::currentThread();

    // Chords may go at once, but the target is not known to be in front. The plain keystroke takes
    // the shortcut; the one with a target has to focus first, on the worker.
    automation.offerShortcuts(true, false);
    EXPECT_TRUE(runTask(queue.sendKeystroke("ctrl+z")));
    const auto noTarget = runTask(queue.sendKeystrokeTo("code", "Report", "ctrl+s"));
    EXPECT_TRUE(noTarget.focused);
    automation.offerShortcuts(true, true);
    const auto inFront = runTask(queue.sendKeystrokeTo("code", "Report", "ctrl+y"));
    EXPECT_TRUE(inFront.focused);
    EXPECT_TRUE(inFront.input);
    automation.failWith("refused");
    // The expected list has a single line for this chord: a refused shortcut is not tried again on
    // the worker.
    EXPECT_EQ(runTask(queue.sendKeystroke("a")).error, "refused") << "the shortcut's failure is the answer";
    automation.failWith("");
    // Now the target is in front but the chord would have to wait, so the shortcut gives no value
    // and both full calls follow.
    automation.offerShortcuts(false, true);
    EXPECT_TRUE(runTask(queue.sendKeystrokeTo("code", "Report", "b")).focused);

    const auto calls = automation.calls();
    // Each line is paired with whether it ran on this thread.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"sendKeystrokeAtOnce(ctrl+z)", true},
        {"focusApplication(code, Report)", false}, // not in front: the worker focuses it first
        {"sendKeystroke(ctrl+s)", false},
        {"sendKeystrokeAtOnce(ctrl+y)", true},
        {"sendKeystrokeAtOnce(a)", true},
        {"focusApplication(code, Report)", false}, // in front, but the chord would wait
        {"sendKeystroke(b)", false},
    };
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].line, expected[i].first) << i;
        EXPECT_EQ(calls[i].thread == here, expected[i].second) << calls[i].line;
    }
    const auto queries = automation.queries();
    // One question for each of the three sendKeystrokeTo calls; plain keystrokes have no target to
    // ask about.
    EXPECT_EQ(queries.size(), 3u);
    for (const auto &query : queries)
        EXPECT_EQ(query.thread, here) << query.line;

    // Behind a call still running on the worker, a press queues up there instead.
    automation.offerShortcuts(false, false);
    // The shortcuts are off while the first press is queued. Otherwise it would go from here
    // through sendKeystrokeAtOnce, which hold() does not stop, and the worker would stay idle.
    automation.hold();
    auto held = queue.sendKeystroke("1");
    // The shortcuts are on offer again, so only the busy worker can keep the next presses from
    // going at once.
    automation.offerShortcuts(true, true);
    HostInput &trackpad = queue.detachedInput("Trackpad");
    auto behind = queue.sendKeystroke("2");
    EXPECT_TRUE(trackpad.moveMouse(1, 0));
    auto behindToTarget = queue.sendKeystrokeTo("code", "Report", "3");
    automation.release();
    // Awaited only after release(): the held press cannot finish before that.
    EXPECT_TRUE(runTask(std::move(held)));
    EXPECT_TRUE(runTask(std::move(behind)));
    EXPECT_TRUE(runTask(std::move(behindToTarget)).focused);
    const auto later = automation.calls();
    std::vector<std::string> lines;
    // Starts after the seven calls of the first half, which were checked above.
    for (std::size_t i = expected.size(); i < later.size(); ++i) {
        lines.push_back(later[i].line);
        EXPECT_NE(later[i].thread, here) << later[i].line;
    }
    EXPECT_THAT(lines, ElementsAre("sendKeystroke(1)", "sendKeystroke(2)", "moveMouse(1, 0)",
                                   "focusApplication(code, Report)", "sendKeystroke(3)"));
    EXPECT_EQ(automation.queries().size(), 3u) << "a busy worker is not even asked about";
}

TEST(AutomationQueue, GuiThreadKeepsRunningWhileTheBackendIsHeldUp)
{
    ThreadRecordingAutomation automation;
    AutomationQueue queue(automation, AutomationQueue::Thread::worker);
    automation.hold();
    int ticks = 0;
    QTimer ticker;
    // The timer lives on this thread and is what frees the backend. If the queue blocked the
    // thread while it waits, the timer would never fire and the press would never end.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The press is still waiting for its backend while the loop goes on dispatching.
        if (++ticks == 5)
            automation.release();
    });
    ticker.start(5);
    const auto result = runTask(queue.sendKeystroke("ctrl+z"), 10s);
    EXPECT_TRUE(result) << result.error;
    // The press could not finish before the fifth tick, so a lower count would mean that it had
    // not been held.
    EXPECT_GE(ticks, 5);
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(ctrl+z)"));
}

TEST(AutomationQueue, DetachedInputKeepsItsPlaceAndLogsLateFailures)
{
    test::LogCapture log;
    ThreadRecordingAutomation automation;
    AutomationQueue queue(automation, AutomationQueue::Thread::worker);
    // Detached input and awaited calls share one queue, so the moves and turns must come out
    // between the presses just as they were made.
    HostInput &trackpad = queue.detachedInput("Trackpad");
    EXPECT_TRUE(trackpad.moveMouse(3, 4));
    auto press = queue.sendKeystroke("a");
    EXPECT_TRUE(trackpad.scrollMouse(120, 0));
    EXPECT_TRUE(runTask(std::move(press)));
    automation.failWith("no display");
    EXPECT_TRUE(trackpad.moveMouse(1, 1));      // answers at once; the failure comes back later
    EXPECT_FALSE(runTask(queue.sendText("x"))); // behind the move, so the move has run
    // Lets this thread handle what the worker has sent back, so the failed move is in the log
    // before it is read.
    QCoreApplication::processEvents();
    EXPECT_THAT(automation.lines(), ElementsAre("moveMouse(3, 4)", "sendKeystroke(a)", "scrollMouse(120, 0)",
                                                "moveMouse(1, 1)", "sendText(x)"));
    EXPECT_TRUE(log.contains("[Trackpad] Pointer move failed: no display"));
}

TEST(AutomationQueue, WheelTurnsWaitingForTheWorkerJoinAndStayWithinTheirBound)
{
    test::LogCapture log;
    ThreadRecordingAutomation automation;
    AutomationQueue queue(automation, AutomationQueue::Thread::worker);
    HostInput &trackpad = queue.detachedInput("Trackpad");
    // A notch is 120 wheel units. The log line below gives the bound as 400 notches, which makes
    // 48,000 units.
    constexpr int limit = AutomationQueue::maxQueuedWheelNotches * 120;
    // The held press keeps the worker busy, so the turns below pile up in the queue.
    automation.hold();
    auto first = queue.sendKeystroke("1");

    // Just within the bound: every unit is kept, in one call.
    for (int i = 0; i < AutomationQueue::maxQueuedWheelNotches; ++i)
        EXPECT_TRUE(trackpad.scrollMouse(120, 0));
    // 400 turns of 120 units reach the bound exactly, and nothing has been dropped yet.
    EXPECT_FALSE(log.containsPrefix("[Trackpad] Wheel input beyond"));
    // A move in between keeps its place; the turns after it join a call of their own.
    EXPECT_TRUE(trackpad.moveMouse(1, 0));
    // The bound counts units whatever their direction: a turn back does not make room, it would be
    // unit 48,001.
    EXPECT_TRUE(trackpad.scrollMouse(-1, 0)); // one unit past the bound: dropped
    // A flood of the largest steps (2,000 events of 333 notches) adds nothing more.
    for (int i = 0; i < 2000; ++i)
        EXPECT_TRUE(trackpad.scrollMouse(40000, 40000));
    auto second = queue.sendKeystroke("2");
    automation.release();
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_THAT(automation.lines(), ElementsAre("sendKeystroke(1)", "scrollMouse(" + std::to_string(limit) + ", 0)",
                                                "moveMouse(1, 0)", "sendKeystroke(2)"));
    // 2,001 turns were dropped, but the warning may appear only once for them.
    EXPECT_EQ(
        std::count(log.lines().begin(), log.lines().end(), "[Trackpad] Wheel input beyond 400 queued notches dropped"),
        1);

    // Once the worker has taken them, the wheel turns again. A press keeps its place between
    // turns, and both axes count against one bound.
    automation.hold();
    auto third = queue.sendKeystroke("3");
    // Leaves 120 units of the bound free.
    EXPECT_TRUE(trackpad.scrollMouse(limit - 120, 0));
    auto fourth = queue.sendKeystroke("4");
    // The press before it keeps this turn from joining the earlier one, yet both count against the
    // bound. The vertical 40 leaves 80 of the 120 free units, so the horizontal 500 is cut to 80.
    EXPECT_TRUE(trackpad.scrollMouse(-40, 500));
    automation.release();
    EXPECT_TRUE(runTask(std::move(third)));
    EXPECT_TRUE(runTask(std::move(fourth)));
    // The last turn was queued behind the fourth press, so awaiting that press does not show that
    // the turn has run; awaiting this text does.
    EXPECT_TRUE(runTask(queue.sendText("x")));
    const std::vector<std::string> lines = automation.lines();
    // Skips the four lines of the first half.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 4, lines.end()),
                ElementsAre("sendKeystroke(3)", "scrollMouse(" + std::to_string(limit - 120) + ", 0)",
                            "sendKeystroke(4)", "scrollMouse(-40, 80)", "sendText(x)"));
}

TEST(AutomationQueue, StoppingRunsWhatWasQueued)
{
    ThreadRecordingAutomation automation;
    {
        // The inner scope ends the queue before the checks. Its destructor has to wait for the
        // worker, as the calls are counted right after it.
        AutomationQueue queue(automation, AutomationQueue::Thread::worker);
        HostInput &trackpad = queue.detachedInput("Trackpad");
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(trackpad.moveMouse(i, 0));
    }
    // Moves are not joined as wheel turns are: twenty queued moves stay twenty calls, and the last
    // one queued is the last to run.
    EXPECT_EQ(automation.calls().size(), 20u);
    EXPECT_EQ(automation.lines().back(), "moveMouse(19, 0)");
}

} // namespace
} // namespace bruneld
