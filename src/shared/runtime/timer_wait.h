#pragma once

// Awaitable pauses on a TimerSource, so coroutines wait on the injectable clock.

#include "shared/runtime/timer_source.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace bruneld {

// Resumes on the source's thread once the delay has passed (at once for zero or less).
QCoro::Task<void> waitFor(TimerSource &source, std::chrono::milliseconds delay);

} // namespace bruneld
