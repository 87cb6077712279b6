#pragma once

#include "domain/epoch_time.h"

namespace bruneld {

// The one source of "now" for everything time-based, so tests can move time by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;

    static const Clock &system();
};

class ManualClock final : public Clock
{
public:
    explicit ManualClock(TimePoint start = fromEpochMs(1'700'000'000'000)) : m_now(start) {}
    TimePoint now() const override { return m_now; }
    void set(TimePoint time) { m_now = time; }
    void advance(std::chrono::milliseconds by) { m_now += by; }

private:
    TimePoint m_now;
};

} // namespace bruneld
