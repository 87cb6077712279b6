/*
 * Supplies the real clock: the system's wall time cut to milliseconds, which can jump when the
 * system time is changed.
 */
#include "shared/runtime/clock.h"

namespace bruneld {

namespace {
class SystemClock final : public Clock
{
public:
    TimePoint now() const override
    {
        return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    }
};
} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace bruneld
