#pragma once

#include <chrono>
#include <cstdint>

namespace bruneld {

// Wall-clock instants at millisecond precision: the unit of every time in JSON and SQLite.
using TimePoint = std::chrono::sys_time<std::chrono::milliseconds>;

constexpr std::int64_t toEpochMs(TimePoint time)
{
    return time.time_since_epoch().count();
}

constexpr TimePoint fromEpochMs(std::int64_t ms)
{
    return TimePoint(std::chrono::milliseconds(ms));
}

} // namespace bruneld
