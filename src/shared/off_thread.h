#pragma once

// Work off the GUI thread on the one shared pool (Qt's global thread pool). offThread() returns
// the work's future: co_await it (QCoro) to resume on the awaiting thread with the result or the
// exception the work threw. Code that is no coroutine gets the result through offThreadThen and a
// context object. The work's captures are destroyed on the worker before the future finishes, so
// a large input is freed there.
//
// A lane bounds how many jobs of one kind run at once; the rest wait in the lane in the order
// they came, holding no pool thread meanwhile.
//
// Threads: offThread and offThreadThen are called on a thread with an event loop (the GUI
// thread); the work runs on a pool thread and must only touch what it captured.

#include "shared/runtime/log.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace bruneld {

class OffThreadLane final
{
public:
    explicit OffThreadLane(int maxRunning);

    // Runs the job on the shared pool as soon as fewer than maxRunning of the lane's jobs run.
    // Any thread.
    void start(std::function<void()> job) const;

private:
    struct State;
    // The lane's slot passes from job to job until its queue is empty.
    static void launch(const std::shared_ptr<State> &state, std::function<void()> job);

    std::shared_ptr<State> m_state;
};

struct OffThreadOptions
{
    const OffThreadLane *lane = nullptr; // none: straight onto the pool
};

namespace off_thread_detail {

void start(std::function<void()> job, const OffThreadOptions &options);

} // namespace off_thread_detail

template <typename Work>
QFuture<std::invoke_result_t<Work &>> offThread(Work work, const OffThreadOptions &options = {})
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // Held apart from the job, so the captures can be freed before the future finishes.
    auto held = std::make_shared<std::optional<Work>>(std::move(work));
    off_thread_detail::start(
        [promise, held] {
            try {
                if constexpr (std::is_void_v<Result>)
                    (**held)();
                else
                    promise->addResult((**held)());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            held->reset();
            promise->finish();
        },
        options);
    return future;
}

// The work off the thread, then `deliver` with its result on the calling thread, unless
// `context` has been destroyed by then: the object `deliver` reports to, living on the calling
// thread (a widget, a state object, or a plain QObject member of what is not one). The delivery
// always comes on a later turn of the event loop, never inside this call, even when the work is
// done first. A failure of either is logged under `logTag` and dropped, so work whose caller
// waits for every result catches its own failures and returns them as a value.
template <typename Work, typename Deliver>
void offThreadThen(QObject *context, Work work, Deliver deliver, std::string logTag,
                   const OffThreadOptions &options = {})
{
    using Result = std::invoke_result_t<Work &>;
    // A watcher posts its finished signal, also for a future that has finished already.
    auto *watcher = new QFutureWatcher<Result>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, context = QPointer<QObject>(context), deliver = std::move(deliver),
                      logTag = std::move(logTag)]() mutable {
                         watcher->deleteLater();
                         try {
                             if (!context)
                                 return;
                             if constexpr (std::is_void_v<Result>) {
                                 watcher->waitForFinished(); // rethrows the work's failure
                                 deliver();
                             } else {
                                 deliver(watcher->future().takeResult());
                             }
                         } catch (const std::exception &error) {
                             logLine(logTag, std::string("Background work failed: ") + error.what());
                         } catch (...) {
                             logLine(logTag, "Background work failed");
                         }
                     });
    watcher->setFuture(offThread(std::move(work), options));
}

} // namespace bruneld
