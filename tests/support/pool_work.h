#pragma once

// Work handed to the global pool (where offThread work runs) has run to its end and its results
// have reached this thread: a result for an object gone meanwhile has met its end by then.

#include "support/build_speed.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QThreadPool>

namespace bruneld::test {

namespace pool_work_detail {

// A finished future reaches its watcher (offThreadThen's, a co_await's) as this event.
class ResultsSeen final : public QObject
{
public:
    ResultsSeen() { QCoreApplication::instance()->installEventFilter(this); }
    ~ResultsSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::FutureCallOut;
        return false;
    }
};

} // namespace pool_work_detail

// Each pass lets this thread take what has come (a watch's events, posted results, either of
// which may start more work), waits for the pool, then hands out what its work posted. Ends
// after a pass that handed out no result and left the pool idle; false when the pool is still
// busy at the bound.
inline bool poolWorkDelivered(int releaseBoundMs = 10000)
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    const QDeadlineTimer deadline(forThisBuild(releaseBoundMs));
    pool_work_detail::ResultsSeen results;
    for (;;) {
        const int before = results.count;
        QCoreApplication::processEvents();
        if (!pool.waitForDone(int(deadline.remainingTime())))
            return false;
        QCoreApplication::sendPostedEvents();
        if (results.count == before && pool.activeThreadCount() == 0)
            return true;
    }
}

} // namespace bruneld::test
