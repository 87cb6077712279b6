#pragma once

#include "state/mobile/mobile_timer_runtimes.h"

#include <cstdint>

namespace bruneld {

// The tests' way to the phone's count of timer completions.
struct MobileTimerRuntimesParts
{
    static std::int64_t completionCount(const MobileTimerRuntimes &timers) { return timers.completionCount(); }
};

} // namespace bruneld
