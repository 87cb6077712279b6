/*
 * Runs real jobs on a SerialWorker and checks order, thread, exceptions and shutdown. Awaited jobs
 * go through run, whose tasks runTask drives to their end on the test thread; submit gives a plain
 * future that can outlive the worker.
 */
#include "shared/serial_worker.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <stdexcept>
#include <vector>

namespace bruneld {
namespace {

using test::runTask;

TEST(SerialWorker, RunsJobsInOrderOnOneThreadAndResumesOnTheCaller)
{
    SerialWorker worker(QStringLiteral("test"), "Test");
    std::vector<int> order; // touched only by the worker thread until the last job is done
    std::vector<QThread *> threads;

    // The coroutine uses the closure's captured references after it suspends, so body must stay
    // alive until runTask returns.
    auto body = [&]() -> QCoro::Task<std::vector<int>> {
        std::vector<QCoro::Task<>> started;
        // All twenty calls are made before the first await, so awaiting one by one cannot be what
        // orders the jobs.
        for (int i = 0; i < 20; ++i)
            started.push_back(worker.run([&, i] {
                order.push_back(i);
                threads.push_back(QThread::currentThread());
            }));
        for (auto &task : started)
            co_await std::move(task);
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        auto answer = [] { return 42; };
        const int value = co_await worker.run(std::move(answer));
        EXPECT_EQ(value, 42);
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        co_return std::vector<int>(order);
    };

    const std::vector<int> result = runTask(body());
    // A wrong size has to end the test here, because the loop below indexes up to 19.
    ASSERT_EQ(result.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(result[static_cast<std::size_t>(i)], i);
    for (QThread *thread : threads) {
        EXPECT_EQ(thread, worker.thread());
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
    }
}

TEST(SerialWorker, HandsTheJobsExceptionToTheAwaitingCoroutine)
{
    SerialWorker worker(QStringLiteral("test"), "Test");
    EXPECT_THROW(runTask(worker.run([]() -> int { throw std::runtime_error("boom"); })), std::runtime_error);
    EXPECT_THROW(runTask(worker.run([] { throw std::logic_error("void boom"); })), std::logic_error);
    // The worker goes on after a failed job.
    EXPECT_EQ(runTask(worker.run([] { return 7; })), 7);
}

TEST(SerialWorker, FinishesQueuedJobsBeforeStopping)
{
    std::atomic<int> done = 0;
    QFuture<void> last;
    {
        // The inner scope destroys the worker before the counter is read, so jobs still queued at
        // that point must run during destruction.
        SerialWorker worker(QStringLiteral("test"), "Test");
        for (int i = 0; i < 50; ++i)
            last = worker.submit([&done] { ++done; });
    }
    EXPECT_EQ(done.load(), 50);
    EXPECT_TRUE(last.isFinished());
    // A cancelled future can also count as finished, so both checks are needed.
    EXPECT_FALSE(last.isCanceled());
}

} // namespace
} // namespace bruneld
