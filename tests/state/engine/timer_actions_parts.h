#pragma once

#include "state/engine/timer_actions.h"

#include <cstddef>

namespace bruneld {

// The tests' way to the number of timer runtimes the host keeps.
struct TimerActionsParts
{
    static std::size_t runtimeCount(const TimerActions &timers) { return timers.runtimeCount(); }
};

} // namespace bruneld
