/*
 * Wraps an operation in a detached coroutine that awaits it, logs a failure and then reports to
 * the widget, if that still exists.
 */
#include "features/host/presentation/window/widget_task.h"

#include "features/host/presentation/window/message_bar.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "state/host/workspace_store.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <string>

namespace bruneld {

namespace {

// The arguments are taken by value because the coroutine outlives its caller. The QPointer turns
// null if the widget is destroyed during the wait; `timers` is a plain pointer and must stay valid
// until the operation ends.
QCoro::Task<void> runForWidget(QPointer<QWidget> widget, QCoro::Task<void> task, TimerSource *timers,
                               std::function<void()> done)
{
    std::string failure;
    try {
        co_await std::move(task);
    } catch (const SaveFailure &error) {
        // The change itself is made and kept; the window's lasting bar tells of the save.
        logLine("Host", std::string("Operation not saved yet: ") + error.what());
        if (widget && done)
            done();
        co_return;
    } catch (const std::exception &error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    // Logged before the widget is checked, so a failure leaves a trace even when nobody is left to
    // show it to.
    if (!failure.empty())
        logLine("Host", "Operation failed: " + failure);
    if (!widget)
        co_return;
    if (!failure.empty())
        MessageBar::show(widget, QString::fromStdString(failure), MessageBar::Kind::failure, *timers);
    else if (done)
        done();
}

} // namespace

void startForWidget(QWidget *widget, QCoro::Task<void> task, TimerSource &timers, std::function<void()> done)
{
    startDetached(runForWidget(widget, std::move(task), &timers, std::move(done)), "Host");
}

} // namespace bruneld
