// The thread checks at the hand-offs between threads: each one reports a call from a thread
// other than its owner's, and stays silent on the owner's.

#include "shared/runtime/thread_affinity.h"

#include "infrastructure/signaling/signaling_server.h"
#include "infrastructure/webrtc/internal/mailbox.h"
#include "platform/host/automation_queue.h"
#include "shared/serial_worker.h"

#include "support/recording_host_automation.h"
#include "support/thread_check_recorder.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace bruneld::test {
namespace {

// A thread with its own event loop, for hand-offs that deliver through one.
class LoopThread
{
public:
    // The context is created on the constructing thread and then moved, which Qt allows only from
    // the thread the object lives on. From then on, queued calls to it run in m_thread's event
    // loop.
    LoopThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    // Destroying a QThread that still runs is fatal, so the loop is told to quit and the thread
    // waited for before the members go.
    ~LoopThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    QObject *context() { return &m_context; }
    // Runs `work` on the thread, and waits until it has.
    void run(const std::function<void()> &work)
    {
        // Written on the loop's thread and read on the caller's, hence atomic.
        std::atomic<bool> done = false;
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                work();
                done = true;
            },
            Qt::QueuedConnection);
        // qWaitFor handles the caller's own events while it waits, so work that needs the calling
        // thread's loop does not stall.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    }

private:
    QThread m_thread;
    QObject m_context;
};

// The join makes this synchronous: captured references stay valid and a fault is recorded before
// the caller goes on. Such a thread has no event loop, so it suits checks made inside the call
// itself.
void onOtherThread(const std::function<void()> &work)
{
    std::thread(work).join();
}

struct HandOff
{
    const char *name;
    // Uses the object from the thread that made it (`here`) or from another; waits until it has.
    std::function<void(bool here)> use;
    // The exact text that the recorder must hold after use(false).
    const char *fault;
};

// The objects are made on the test's thread, which makes it their owner. Each row is used twice,
// first from that thread, where no fault may appear, then from another.
TEST(ThreadAffinity, EachHandOffReportsACallFromAnotherThreadAndNoneFromItsOwn)
{
    RecordingHostAutomation automation;
    AutomationQueue queue(automation);
    SerialWorker worker(QStringLiteral("test"), "Test");
    SignalingServer server;
    LoopThread loop;
    const auto run = [](const std::function<void()> &work, bool here) { here ? work() : onOtherThread(work); };

    const HandOff handOffs[] = {
        {"automation queue input", [&](bool here) { run([&] { (void)queue.sendKeystroke("a"); }, here); },
         "AutomationQueue input"},
        {"automation queue program start", [&](bool here) { run([&] { (void)queue.launchApp("/bin/true"); }, here); },
         "AutomationQueue::launchApp"},
        {"serial worker feed", [&](bool here) { run([&] { worker.post([] {}); }, here); }, "SerialWorker::post"},
        {"serial worker result",
         [&](bool here) {
             std::atomic<bool> resumed = false;
             // The result comes after run has returned, so the foreign case needs a thread that
             // lives on with an event loop. That is why it uses LoopThread and not onOtherThread.
             const auto await = [&] {
                 QCoro::connect(worker.run([] { return 1; }), here ? static_cast<QObject *>(&server) : loop.context(),
                                [&](int) { resumed = true; });
             };
             here ? await() : loop.run(await);
             EXPECT_TRUE(QTest::qWaitFor([&] { return resumed.load(); }, 10000));
         },
         "SerialWorker::run's result"},
        {"signaling server send",
         [&](bool here) {
             run([&] { server.send(SignalingClientId(7), SignalingMessage{.type = SignalingType::disconnect}); }, here);
         },
         "SignalingServer::send"},
        {"WebRTC mailbox delivery",
         [&](bool here) {
             std::atomic<bool> delivered = false;
             QObject local;
             // Both cases post from the test's thread; what differs is the thread of the context,
             // where the delivery runs.
             Mailbox mailbox(here ? &local : loop.context());
             mailbox.post([&] { delivered = true; });
             EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.load(); }, 10000));
             mailbox.close();
         },
         "the WebRTC mailbox's delivery"},
    };
    for (const HandOff &handOff : handOffs) {
        SCOPED_TRACE(handOff.name);
        {
            // The inner block ends the first recorder before the second one starts, so the two
            // passes do not mix.
            ThreadCheckRecorder recorder;
            handOff.use(true);
            EXPECT_TRUE(recorder.faults().empty());
        }
        ThreadCheckRecorder recorder;
        handOff.use(false);
        const std::vector<std::string> faults = recorder.faults();
        // The fault is searched for and not compared with the whole list, as one use may report
        // more than one fault.
        EXPECT_NE(std::find(faults.begin(), faults.end(), handOff.fault), faults.end())
            << (faults.empty() ? std::string("no fault") : faults.front());
    }
}

#ifndef NDEBUG
TEST(ThreadAffinityDeathTest, WithoutAHandlerABuildWithAssertionsAborts)
{
    // The "threadsafe" style runs the test binary anew for the dying statement instead of only
    // forking, which matters in a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ThreadAffinity affinity;
            std::thread([&] { affinity.check("planted"); }).join();
        },
        "planted was called off its thread");
}
#else
// Reaching the end is the whole test: the call from the wrong thread must simply return.
TEST(ThreadAffinity, WithoutAHandlerAReleaseBuildSkipsTheCheck)
{
    ThreadAffinity affinity;
    std::thread([&] { affinity.check("planted"); }).join();
}
#endif

} // namespace
} // namespace bruneld::test
