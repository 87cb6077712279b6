#pragma once

// One thread that runs a backend's input calls one after another, in the order they were handed
// in. Every call answers: an exception becomes a failure, and a call that never ran because the
// worker stopped fails with "The automation stopped before the call ran".

#include "platform/host/host_automation.h"
#include "shared/serial_worker.h"

#include <QFuture>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace bruneld {

class AutomationWorker final
{
public:
    using Call = std::function<AutomationResult(HostInput &)>;
    using Failed = std::function<void(const AutomationResult &)>;

    explicit AutomationWorker(HostInput &input);
    // Runs every call handed in so far, then stops the thread.
    ~AutomationWorker();
    AutomationWorker(const AutomationWorker &) = delete;
    AutomationWorker &operator=(const AutomationWorker &) = delete;

    // The call's result; the future's watchers run on the thread that made them.
    QFuture<AutomationResult> submit(Call call);
    // For callers that do not wait: a failure goes to `failed` on the thread of `context`, which
    // must outlive this worker.
    void post(Call call, QObject *context, Failed failed);

    const QThread *thread() const { return m_worker.thread(); }

    // True, on the thread that hands calls in, when every call handed in so far has returned:
    // until that thread hands in another, the backend is free for it to call itself.
    bool isIdle() const { return m_unfinished.load(std::memory_order_acquire) == 0; }

private:
    void enqueue(std::function<void()> job);
    // After a call has returned, before its result is handed back.
    void callReturned() { m_unfinished.fetch_sub(1, std::memory_order_release); }

    HostInput &m_input;
    std::atomic<int> m_unfinished{0};
    // Last, so it is destroyed first: its queued calls run while the members above still live.
    SerialWorker m_worker{QStringLiteral("automation"), "Host"};
};

} // namespace bruneld
