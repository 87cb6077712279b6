/*
 * Turns a single-shot timer into an awaitable pause by letting its callback resolve a Completion.
 */
#include "shared/runtime/timer_wait.h"

#include "shared/runtime/completion.h"

namespace bruneld {

QCoro::Task<void> waitFor(TimerSource &source, std::chrono::milliseconds delay)
{
    if (delay <= std::chrono::milliseconds(0))
        co_return;
    Completion<bool> elapsed;
    // The handle has to live across the await: dropping it would cancel the timer and the
    // coroutine would never resume.
    const auto timer = source.singleShot(delay, [elapsed] { elapsed.resolve(true); });
    co_await elapsed;
}

} // namespace bruneld
