/*
 * Checks the helpers that move work to a pool thread and bring the outcome back, by co_await, by a
 * future or by a callback. The threads are compared with the application's own thread to show
 * where the work, the release of captures and the delivery take place. Results reach that thread
 * through its event loop, so a test decides when delivery may happen by running the loop or
 * holding it still. Lanes limit how many jobs run at once, and a lane of width one also fixes
 * their order.
 */
#include "shared/off_thread.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace bruneld {
namespace {

using test::runTask;

// Records the thread its last copy dies on.
struct DeathWatch
{
    // Shared with the token, so the record can still be read after the token is gone.
    std::shared_ptr<std::atomic<QThread *>> diedOn = std::make_shared<std::atomic<QThread *>>(nullptr);

    struct Token
    {
        std::shared_ptr<std::atomic<QThread *>> diedOn;
        ~Token() { diedOn->store(QThread::currentThread()); }
    };
    std::shared_ptr<Token> token = std::make_shared<Token>(Token{diedOn});
};

TEST(OffThread, ResumesTheAwaiterOnItsThreadWithTheResultOrTheFailure)
{
    QThread *const gui = QCoreApplication::instance()->thread();
    // The lambda stays in a named local because a coroutine reads its captures from the lambda
    // object, which has to live until the task ends.
    auto body = [gui]() -> QCoro::Task<int> {
        QThread *ranOn = nullptr;
        // Capturing ranOn by reference works because the coroutine's frame stays alive while it is
        // suspended at the co_await.
        auto work = [&ranOn] {
            ranOn = QThread::currentThread();
            return 6;
        };
        const int value = co_await offThread(std::move(work));
        EXPECT_NE(ranOn, gui);
        EXPECT_EQ(QThread::currentThread(), gui);
        co_return value * 7;
    };
    EXPECT_EQ(runTask(body()), 42);

    auto failing = []() -> QCoro::Task<void> {
        auto work = []() -> int { throw std::runtime_error("boom"); };
        co_await offThread(std::move(work));
    };
    // The exception is thrown on the worker and comes out of the co_await, then out of runTask().
    EXPECT_THROW(runTask(failing()), std::runtime_error);
}

TEST(OffThread, FreesTheCapturesOnTheWorkerBeforeTheResultArrives)
{
    DeathWatch watch;
    // The token is moved into the work, which leaves the task with the last reference to it.
    QFuture<void> done = offThread([token = std::move(watch.token)] { (void)token; });
    watch.token.reset();
    done.waitForFinished();
    // Set before the future finished, so no wait is needed.
    ASSERT_NE(watch.diedOn->load(), nullptr);
    EXPECT_NE(watch.diedOn->load(), QCoreApplication::instance()->thread());
}

TEST(OffThread, ALaneRunsAtMostItsWidthAtOnceAndEveryJobInTheEnd)
{
    const OffThreadLane lane(2);
    std::atomic<int> running = 0;
    std::atomic<int> widest = 0;
    std::atomic<bool> release = false;
    std::vector<QFuture<void>> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.push_back(offThread(
            [&] {
                const int now = ++running;
                int seen = widest.load();
                // Keeps the highest count seen. A failed exchange reloads seen, so the loop also
                // ends when another job has stored a higher number.
                while (now > seen && !widest.compare_exchange_weak(seen, now)) {
                }
                // Blocks while release is false, which keeps both slots taken until the test has
                // looked.
                release.wait(false);
                --running;
            },
            {.lane = &lane}));
    // Both slots fill; the other four wait in the lane, not on the pool.
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.load() == 2; }, 20000));
    // The value has to change before the notify, or a woken job would see false and sleep again.
    release = true;
    release.notify_all();
    for (QFuture<void> &job : jobs)
        job.waitForFinished();
    EXPECT_EQ(widest.load(), 2);
    EXPECT_EQ(running.load(), 0);
}

TEST(OffThread, DeliversOnALaterTurnAndOnlyWhileTheOwnerLives)
{
    QObject owner;
    std::vector<std::string> delivered;
    QThread *deliveredOn = nullptr;
    // Work that is done before the call returns still arrives later, never inside the call.
    std::atomic<bool> done = false;
    offThreadThen(
        &owner,
        [&done] {
            done = true;
            return std::string("kept");
        },
        [&](std::string text) {
            delivered.push_back(std::move(text));
            deliveredOn = QThread::currentThread();
        },
        "Test");
    // Spins without running the event loop, so a result that is ready cannot be delivered yet.
    while (!done.load())
        QThread::yieldCurrentThread();
    QThread::msleep(1); // lets the pool finish the future too
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }, 20000));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());

    // One lane: the dropped result is posted before the last one, so it is handed out first.
    const OffThreadLane inTurn(1);
    auto gone = std::make_unique<QObject>();
    bool lastDelivered = false;
    offThreadThen(
        gone.get(), [] { return std::string("dropped"); },
        [&](std::string text) { delivered.push_back(std::move(text)); }, "Test", {.lane = &inTurn});
    // The owner dies before the event loop has had a turn, so its result cannot have been
    // delivered already.
    gone.reset();
    offThreadThen(
        &owner, [] {}, [&] { lastDelivered = true; }, "Test", {.lane = &inTurn});
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastDelivered; }, 20000));
    EXPECT_EQ(delivered, std::vector<std::string>{"kept"});
}

} // namespace
} // namespace bruneld
