/*
 * Wraps backend calls into jobs for the worker thread and brings their outcome back. An awaited
 * call returns through a future, while a posted one reports only a failure, as an event queued to
 * its context object. Both ways count the job before queueing it and count it down once the
 * backend has returned, which is what isIdle reads.
 */
#include "platform/host/automation_worker.h"

#include <QMetaObject>
#include <QPromise>

#include <exception>
#include <string>

namespace bruneld {
namespace {

// An exception must end here: past this point it would skip callReturned, and the count would
// never reach zero again.
AutomationResult runGuarded(const AutomationWorker::Call &call, HostInput &input)
{
    try {
        return call(input);
    } catch (const std::exception &error) {
        return AutomationResult::failure(std::string("The automation failed: ") + error.what());
    } catch (...) {
        return AutomationResult::failure("The automation failed");
    }
}

// An awaited future must always finish with a result: QCoro reads it when the future ends.
class PendingResult final
{
public:
    PendingResult() { m_promise.start(); }
    ~PendingResult()
    {
        if (!m_finished)
            finish(AutomationResult::failure("The automation stopped before the call ran"));
    }
    PendingResult(const PendingResult &) = delete;
    PendingResult &operator=(const PendingResult &) = delete;

    QFuture<AutomationResult> future() { return m_promise.future(); }
    void finish(AutomationResult result)
    {
        m_promise.addResult(std::move(result));
        m_promise.finish();
        m_finished = true;
    }

private:
    QPromise<AutomationResult> m_promise;
    bool m_finished = false;
};

} // namespace

AutomationWorker::AutomationWorker(HostInput &input) : m_input(input) {}

// The worker runs every call handed in so far before it stops.
AutomationWorker::~AutomationWorker() = default;

QFuture<AutomationResult> AutomationWorker::submit(Call call)
{
    // std::function needs a copyable job and QPromise can only be moved, hence the shared pointer.
    // A job destroyed unrun releases it, and the destructor then finishes the future.
    auto pending = std::make_shared<PendingResult>();
    auto future = pending->future();
    enqueue([this, pending, call = std::move(call)] {
        AutomationResult result = runGuarded(call, m_input);
        // Comes before finish, so code woken by the result already finds this call counted as
        // returned.
        callReturned();
        pending->finish(std::move(result));
    });
    return future;
}

void AutomationWorker::post(Call call, QObject *context, Failed failed)
{
    enqueue([this, context, call = std::move(call), failed = std::move(failed)] {
        auto result = runGuarded(call, m_input);
        callReturned();
        if (!result)
            QMetaObject::invokeMethod(
                context, [failed, result = std::move(result)] { failed(result); }, Qt::QueuedConnection);
    });
}

void AutomationWorker::enqueue(std::function<void()> job)
{
    // Counting after the post would let a fast job subtract first and take the count below zero.
    m_unfinished.fetch_add(1, std::memory_order_relaxed);
    m_worker.post(std::move(job));
}

} // namespace bruneld
