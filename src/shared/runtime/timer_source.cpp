/*
 * Implements timers twice: on QTimer for the running program, and on a manual clock that fires
 * callbacks only inside advance(). The manual source keeps its pending timers in a map keyed by a
 * growing id, and each handle shares its entry with that map. Cancelling, firing a one-shot or
 * destroying the source all clear the entry's active flag, which is how a handle knows whether it
 * may still reach back into the source.
 */
#include "shared/runtime/timer_source.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace bruneld {

namespace {

class QtTimerHandle final : public TimerHandle
{
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool repeat, std::function<void()> callback)
    {
        m_timer.setSingleShot(!repeat);
        m_timer.setTimerType(Qt::PreciseTimer);
        // A negative interval counts as zero, which QTimer fires on the next pass of the event
        // loop.
        m_timer.setInterval(std::max<std::chrono::milliseconds>(interval, std::chrono::milliseconds(0)));
        // The timer is its own context object, so the connection ends with it and no callback can
        // come after the handle is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(callback));
        m_timer.start();
    }
    void cancel() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class QtTimerSource final : public TimerSource
{
public:
    const Clock &clock() const override { return Clock::system(); }
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        return std::make_unique<QtTimerHandle>(delay, false, std::move(callback));
    }
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds interval, std::function<void()> callback) override
    {
        return std::make_unique<QtTimerHandle>(interval, true, std::move(callback));
    }
};

} // namespace

TimerSource &TimerSource::system()
{
    static QtTimerSource source;
    return source;
}

// Held by the map and by the handle. active is true just as long as the map holds the entry, so
// the two must change together.
struct ManualTimerSource::Entry
{
    std::uint64_t id = 0;
    TimePoint due{};
    std::chrono::milliseconds interval{};
    bool repeat = false;
    bool active = true;
    std::function<void()> callback;
};

class ManualTimerSource::Handle final : public TimerHandle
{
public:
    Handle(ManualTimerSource *source, std::shared_ptr<Entry> entry) : m_source(source), m_entry(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override
    {
        // The flag also guards m_source: once the source is destroyed its entries are inactive,
        // and a handle that outlives it touches nothing here.
        if (m_entry->active) {
            m_entry->active = false;
            m_source->m_entries.erase(m_entry->id);
        }
    }
    bool isActive() const override { return m_entry->active; }

private:
    ManualTimerSource *m_source;
    std::shared_ptr<Entry> m_entry;
};

ManualTimerSource::~ManualTimerSource()
{
    for (auto &[id, entry] : m_entries)
        entry->active = false;
}

std::unique_ptr<TimerHandle> ManualTimerSource::singleShot(std::chrono::milliseconds delay,
                                                           std::function<void()> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->id = m_nextId++;
    // A delay of zero or less is due now but does not fire here; it waits for the next advance(),
    // even advance(0).
    entry->due = m_clock.now() + std::max(delay, std::chrono::milliseconds(0));
    entry->callback = std::move(callback);
    m_entries.emplace(entry->id, entry);
    return std::make_unique<Handle>(this, entry);
}

std::unique_ptr<TimerHandle> ManualTimerSource::periodic(std::chrono::milliseconds interval,
                                                         std::function<void()> callback)
{
    // A zero interval would fire forever within one advance(); a millisecond is the finest step.
    interval = std::max(interval, std::chrono::milliseconds(1));
    auto handle = singleShot(interval, std::move(callback));
    // Ids only grow, so the last map entry is the one singleShot has just added.
    auto &entry = m_entries.rbegin()->second;
    entry->repeat = true;
    entry->interval = interval;
    return handle;
}

void ManualTimerSource::advance(std::chrono::milliseconds by)
{
    const TimePoint end = m_clock.now() + by;
    // The search starts afresh after each callback, because a callback may add or cancel timers.
    // With a period of 10 ms, advance(25) fires at 10 and 20, leaves the timer due at 30 and ends
    // with the clock at 25.
    for (;;) {
        std::shared_ptr<Entry> next;
        // The map runs in id order and the comparison is strict, so of two timers due together the
        // older one wins.
        for (auto &[id, entry] : m_entries)
            if (entry->due <= end && (!next || entry->due < next->due))
                next = entry;
        if (!next)
            break;
        m_clock.set(next->due);
        // The entry is settled before its callback runs: a periodic timer can be cancelled from
        // inside it, and a one-shot already reports itself inactive.
        if (next->repeat) {
            next->due += next->interval;
        } else {
            next->active = false;
            m_entries.erase(next->id);
        }
        auto callback = next->callback; // the callback may cancel or destroy its own handle
        callback();
    }
    m_clock.set(end);
}

int ManualTimerSource::activeTimerCount() const
{
    return static_cast<int>(m_entries.size());
}

} // namespace bruneld
