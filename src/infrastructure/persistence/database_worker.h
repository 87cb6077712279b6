#pragma once

// One background thread that runs jobs one after another, in the order they were handed in.
// run() is awaited on the calling thread: the coroutine resumes there (the GUI thread) with the
// job's result, or with the exception the job threw.
//
// g++ 12 destroys a capturing lambda twice when it is a temporary inside a co_await
// expression: name the job first, then `co_await worker.run(std::move(job))`.

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace bruneld {

class DatabaseWorker final
{
public:
    DatabaseWorker();
    // Runs every job handed in so far, then stops the thread.
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    // Starts the job at once (queued behind earlier ones); the task only waits for it.
    template <typename Job>
    QCoro::Task<std::invoke_result_t<Job &>> run(Job job)
    {
        co_return co_await submit(std::move(job));
    }

    // The future of a job, for callers that wait without a coroutine.
    template <typename Job>
    QFuture<std::invoke_result_t<Job &>> submit(Job job)
    {
        using Result = std::invoke_result_t<Job &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    job();
                else
                    promise->addResult(job());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    const QThread *thread() const { return &m_thread; }

private:
    void post(std::function<void()> job);

    QThread m_thread;
    // Lives on m_thread; queued calls to it run there, in order.
    std::unique_ptr<QObject> m_context;
};

} // namespace bruneld
