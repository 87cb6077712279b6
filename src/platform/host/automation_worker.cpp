#include "platform/host/automation_worker.h"

#include <QMetaObject>
#include <QPromise>

#include <exception>
#include <string>

namespace bruneld {
namespace {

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

AutomationWorker::AutomationWorker(HostInput &input) : m_input(input), m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("automation"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

AutomationWorker::~AutomationWorker()
{
    // Quitting from inside the queue lets every call posted before it run first.
    QMetaObject::invokeMethod(
        m_context.get(), [this] { m_thread.quit(); }, Qt::QueuedConnection);
    m_thread.wait();
    m_context.reset();
}

QFuture<AutomationResult> AutomationWorker::submit(Call call)
{
    auto pending = std::make_shared<PendingResult>();
    auto future = pending->future();
    enqueue([this, pending, call = std::move(call)] {
        AutomationResult result = runGuarded(call, m_input);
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
    m_unfinished.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(m_context.get(), std::move(job), Qt::QueuedConnection);
}

} // namespace bruneld
