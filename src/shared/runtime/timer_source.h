#pragma once

#include "shared/runtime/clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace bruneld {

// A running one-shot or periodic timer. Destroying the handle cancels it.
class TimerHandle
{
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Where every time-based behaviour gets "now" and its timers, so tests run on a manual clock
// instead of waiting. Callbacks run on the thread that owns the source (the GUI thread).
class TimerSource
{
public:
    virtual ~TimerSource() = default;
    virtual const Clock &clock() const = 0;
    TimePoint now() const { return clock().now(); }

    [[nodiscard]] virtual std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                                                  std::function<void()> callback) = 0;
    [[nodiscard]] virtual std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds interval,
                                                                std::function<void()> callback) = 0;

    // QTimer on the system clock.
    static TimerSource &system();
};

// Time moves only through advance(); due timers fire in order of their due time (then creation),
// each seeing the clock at its own due time.
class ManualTimerSource final : public TimerSource
{
public:
    explicit ManualTimerSource(TimePoint start = fromEpochMs(1'700'000'000'000)) : m_clock(start) {}
    ~ManualTimerSource() override;

    const Clock &clock() const override { return m_clock; }
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds interval, std::function<void()> callback) override;

    void advance(std::chrono::milliseconds by);
    int activeTimerCount() const;

private:
    struct Entry;
    class Handle;
    ManualClock m_clock;
    std::uint64_t m_nextId = 0;
    std::map<std::uint64_t, std::shared_ptr<Entry>> m_entries;
};

} // namespace bruneld
