#pragma once

// One thread of its own that runs jobs one after another, in the order they were handed in.
// run() is awaited on the calling thread: the coroutine resumes there (the GUI thread) with the
// job's result, or with the exception the job threw. A job's captures are destroyed on the
// worker, so a large input is freed there too.
//
// Threads: made, fed and destroyed on one thread (the GUI thread); the jobs run on thread().
// Feeding it from another thread, or a result handed back on another, fails the thread check.
//
// Name a capturing job first, then `co_await worker.run(std::move(job))` (docs/coroutines.md).

#include "shared/runtime/thread_affinity.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace bruneld {

// What an awaited job reports when the worker stopped before it ran.
struct WorkerStopped : std::runtime_error
{
    WorkerStopped() : std::runtime_error("The worker stopped before the job ran") {}
};

class SerialWorker final
{
public:
    // `threadName` names the thread (debuggers, profilers); a job handed to post() that throws
    // is logged under `logTag`.
    SerialWorker(QString threadName, std::string logTag);
    // Runs every job handed in so far, then stops the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    // Starts the job at once (queued behind earlier ones); the task only waits for it.
    template <typename Job>
    QCoro::Task<std::invoke_result_t<Job &>> run(Job job)
    {
        QFuture<std::invoke_result_t<Job &>> pending = submit(std::move(job));
        if constexpr (std::is_void_v<std::invoke_result_t<Job &>>) {
            co_await pending;
            m_owner.check("SerialWorker::run's result");
        } else {
            std::invoke_result_t<Job &> result = co_await pending;
            m_owner.check("SerialWorker::run's result");
            co_return result;
        }
    }

    // The future of a job, for callers that wait without a coroutine.
    template <typename Job>
    QFuture<std::invoke_result_t<Job &>> submit(Job job)
    {
        using Result = std::invoke_result_t<Job &>;
        auto pending = std::make_shared<Pending<Result>>();
        QFuture<Result> future = pending->promise.future();
        post([pending, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    job();
                else
                    pending->promise.addResult(job());
            } catch (...) {
                pending->promise.setException(std::current_exception());
            }
            pending->finish();
        });
        return future;
    }

    // For jobs nobody waits for. A job should catch its own failures; one that escapes is
    // logged and dropped.
    void post(std::function<void()> job);

    const QThread *thread() const { return &m_thread; }

private:
    // An awaited future must always finish: QCoro reads its result once it has.
    template <typename Result>
    struct Pending
    {
        Pending() { promise.start(); }
        ~Pending()
        {
            if (!finished) {
                promise.setException(std::make_exception_ptr(WorkerStopped()));
                promise.finish();
            }
        }
        Pending(const Pending &) = delete;
        Pending &operator=(const Pending &) = delete;

        void finish()
        {
            promise.finish();
            finished = true;
        }

        QPromise<Result> promise;
        bool finished = false;
    };

    std::string m_logTag;
    ThreadAffinity m_owner;
    QThread m_thread;
    // Lives on m_thread; queued calls to it run there, in order.
    std::unique_ptr<QObject> m_context;
};

} // namespace bruneld
