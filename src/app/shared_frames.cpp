/*
 * Lets animations with different intervals run on one periodic timer per TimerSource. sharedFrames
 * puts a subscriber into the source's SharedTicks and returns a FrameHandle that shares ownership
 * of it. Adding or removing a subscriber sets the tick to the shortest interval present and
 * recomputes how many ticks each one waits; onTick then counts and calls those that are due.
 * Cancelling the last handle destroys the timer and the map entry. The map is a plain static
 * without a lock.
 */
#include "app/shared_frames.h"

#include "shared/runtime/timer_source.h"

#include <algorithm>
#include <map>
#include <vector>

namespace bruneld {

namespace {

// Owned jointly by the handle and the tick list; `active` tells both sides that it has ended.
// Between ticks `count` stays from 0 to `every` - 1.
struct FrameSubscriber
{
    std::chrono::milliseconds interval{};
    std::function<void()> callback;
    int every = 1;
    int count = 0;
    bool active = true;
};

class SharedTicks
{
public:
    explicit SharedTicks(TimerSource &timers) : m_timers(timers) {}

    void add(const std::shared_ptr<FrameSubscriber> &subscriber)
    {
        // A source runs its periodic timers until they are cancelled: one that stopped was a
        // source now gone (a test's), and what ran on it ended with it.
        if (m_timer && !m_timer->isActive()) {
            for (const auto &old : m_subscribers)
                old->active = false;
            m_subscribers.clear();
            m_timer.reset();
        }
        m_subscribers.push_back(subscriber);
        retime();
    }

    // False once none is left.
    bool remove(const FrameSubscriber *subscriber)
    {
        std::erase_if(m_subscribers, [subscriber](const auto &entry) { return entry.get() == subscriber; });
        if (m_subscribers.empty()) {
            m_timer.reset();
            return false;
        }
        retime();
        return true;
    }

private:
    void retime()
    {
        std::chrono::milliseconds tick = m_subscribers.front()->interval;
        for (const auto &subscriber : m_subscribers)
            tick = std::min(tick, subscriber->interval);
        for (const auto &subscriber : m_subscribers) {
            subscriber->every = ticksPerFrame(tick, subscriber->interval);
            // Keeps the ticks already counted; when `every` shrinks to or below the count, the
            // frame falls on the next tick.
            subscriber->count = std::min(subscriber->count, subscriber->every - 1);
        }
        // Recreating the timer at an unchanged tick would start its current wait again and delay
        // everyone's next frame.
        if (m_timer && tick == m_tick)
            return;
        m_tick = tick;
        m_timer = m_timers.periodic(tick, [this] { onTick(); });
    }

    void onTick()
    {
        // A callback may start or stop frames, this subscriber's or another's.
        const std::vector<std::shared_ptr<FrameSubscriber>> due = m_subscribers;
        // Only the local copy is used from here: a callback that cancels the last subscriber
        // destroys this object. `active` skips those cancelled earlier in the same pass.
        for (const auto &subscriber : due) {
            if (!subscriber->active || ++subscriber->count < subscriber->every)
                continue;
            subscriber->count = 0;
            const std::function<void()> callback = subscriber->callback;
            callback();
        }
    }

    TimerSource &m_timers;
    std::vector<std::shared_ptr<FrameSubscriber>> m_subscribers;
    std::unique_ptr<TimerHandle> m_timer;
    std::chrono::milliseconds m_tick{0};
};

// Kept only while a source has frames running, so a source that is gone leaves nothing behind.
std::map<TimerSource *, std::unique_ptr<SharedTicks>> &ticksBySource()
{
    static std::map<TimerSource *, std::unique_ptr<SharedTicks>> ticks;
    return ticks;
}

class FrameHandle final : public TimerHandle
{
public:
    FrameHandle(TimerSource &timers, std::shared_ptr<FrameSubscriber> subscriber)
        : m_timers(timers)
        , m_subscriber(std::move(subscriber))
    {
    }
    ~FrameHandle() override { cancel(); }

    void cancel() override
    {
        // Also covers subscribers that add() retired with a stopped timer, so their handles leave
        // newer entries for the source alone.
        if (!m_subscriber->active)
            return;
        m_subscriber->active = false;
        auto &ticks = ticksBySource();
        if (auto found = ticks.find(&m_timers); found != ticks.end() && !found->second->remove(m_subscriber.get()))
            ticks.erase(found);
    }
    bool isActive() const override { return m_subscriber->active; }

private:
    TimerSource &m_timers;
    std::shared_ptr<FrameSubscriber> m_subscriber;
};

} // namespace

int ticksPerFrame(std::chrono::milliseconds tick, std::chrono::milliseconds interval)
{
    if (tick.count() <= 0)
        return 1;
    // Adding half a tick rounds to the nearest: 66 ms on a 16 ms tick gives 74 / 16 = 4, a frame
    // every 64 ms.
    return std::max<int>(1, int((interval.count() + tick.count() / 2) / tick.count()));
}

std::unique_ptr<TimerHandle> sharedFrames(TimerSource &timers, std::chrono::milliseconds interval,
                                          std::function<void()> callback)
{
    auto subscriber = std::make_shared<FrameSubscriber>();
    // At least 1 ms, so the shared tick is never zero.
    subscriber->interval = std::max(interval, std::chrono::milliseconds(1));
    subscriber->callback = std::move(callback);
    auto &slot = ticksBySource()[&timers];
    if (!slot)
        slot = std::make_unique<SharedTicks>(timers);
    slot->add(subscriber);
    return std::make_unique<FrameHandle>(timers, std::move(subscriber));
}

} // namespace bruneld
