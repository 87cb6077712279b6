#pragma once

// The engine's and the trackpad's way to the host's automation.
//
// Input (keys, text, pointer, volume and media keys, window focus) may block for a while: the
// pause before a paste, the wait for the window manager to raise a window, a backend's own gaps.
// With a worker, those calls run one after another, in the order they were made, on one thread
// of their own, and the GUI thread only awaits their results: it keeps painting and dispatching
// meanwhile. A keystroke the backend can send without waiting for anything (a chord of keys the
// layout has, to no target or to the target known to be in front) is sent from the calling
// thread when the worker has nothing left to run: the order stays the same, and the press saves
// two thread hops. Programs, commands and the clipboard stay on the calling thread (Qt's
// clipboard and process start belong to it, and none of them waits). Without a worker every call runs on the
// calling thread and its task is ready at once: for test doubles, which never block.
//
// Made, used and destroyed on the GUI thread; every task resumes there. Nothing but the backend's
// input calls runs on the worker.
//
// The calls below take plain values, and the queue names its jobs before awaiting them
// (docs/coroutines.md).

#include "platform/host/host_automation.h"
#include "shared/runtime/thread_affinity.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

class AutomationWorker;

class AutomationQueue final
{
public:
    enum class Thread { caller, worker };

    explicit AutomationQueue(HostAutomation &automation, Thread thread = Thread::caller);
    // Lets every input call queued so far run, then stops the worker.
    ~AutomationQueue();
    AutomationQueue(const AutomationQueue &) = delete;
    AutomationQueue &operator=(const AutomationQueue &) = delete;

    QCoro::Task<AutomationResult> sendKeystroke(std::string hotkey);
    QCoro::Task<AutomationResult> sendText(std::string text);
    QCoro::Task<AutomationResult> sendMouseAction(std::string operation, int amount = 1);
    QCoro::Task<AutomationResult> sendVolumeAction(std::string direction, int count);
    QCoro::Task<AutomationResult> sendMediaAction(std::string operation);
    QCoro::Task<AutomationResult> focusApplication(std::string processName, std::string windowTitle);

    // What a focus followed by input answered: whether the target came to the front, and the
    // input's result (the focus failure itself when it did not, and no input was sent).
    struct FocusedInput
    {
        bool focused = false;
        AutomationResult input;
    };
    // focusApplication, then sendKeystroke, as one job: with a worker a press pays one hop to
    // the worker and back, not two.
    QCoro::Task<FocusedInput> sendKeystrokeTo(std::string processName, std::string windowTitle, std::string hotkey);

    // On the calling thread, in both modes.
    QCoro::Task<AutomationResult> launchApp(std::string path);
    QCoro::Task<AutomationResult> runShell(std::string command);
    QCoro::Task<AutomationResult> openUrl(std::string url);
    QCoro::Task<AutomationResult> openPath(std::string path);
    QCoro::Task<AutomationResult> closeApp(std::string processName);
    QCoro::Task<AutomationResult> runSystemOperation(SystemOperation operation);

    // Input for callers that cannot wait (the trackpad's output). With a worker each call is
    // queued behind the others and answers success at once; a failure that comes back later is
    // logged under `logTag` as "<what> failed: <error>". Without a worker the calls go straight
    // to the automation and answer what it answers. Lives as long as the queue.
    //
    // Wheel turns that follow each other while the worker is busy join into one call, and the
    // wheel units waiting in all calls stay within maxQueuedWheelNotches: a backend clicks
    // notch by notch (about a second for that many), and a press behind a flood of scrolls
    // would otherwise wait for all of them. Turns beyond it are dropped.
    HostInput &detachedInput(std::string logTag);
    static constexpr int maxQueuedWheelNotches = 400;

    using InputCall = std::function<AutomationResult(HostInput &)>;

private:
    // The tests' reads of the inner parts.
    friend struct AutomationQueueParts;
    bool usesWorker() const { return m_worker != nullptr; }

    class DetachedInput;

    QCoro::Task<AutomationResult> input(InputCall call);
    // With a worker that has nothing left to run, the backend's shortcuts that never wait are
    // called here instead.
    bool mayCallHere() const;
    std::optional<AutomationResult> keystrokeAtOnce(std::string_view hotkey);

    HostAutomation &m_automation;
    // The calls that run here are the GUI thread's to make.
    ThreadAffinity m_thread;
    std::unique_ptr<AutomationWorker> m_worker;
    std::unique_ptr<DetachedInput> m_detached;
};

} // namespace bruneld
