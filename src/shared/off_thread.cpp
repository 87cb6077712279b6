/*
 * Puts jobs onto Qt's global thread pool, either directly or through a lane that caps how many run
 * at once. A lane's start takes a free slot or queues the job; launch runs a job and then passes
 * its slot to the next in the queue, or gives it back when none waits. One mutex guards both the
 * count and the queue.
 */
#include "shared/off_thread.h"

#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <mutex>

namespace bruneld {

struct OffThreadLane::State
{
    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    int running = 0;
    int maxRunning = 1;
};

void OffThreadLane::launch(const std::shared_ptr<State> &state, std::function<void()> job)
{
    // The job shares ownership of the state, so queued jobs still run after the lane object is
    // gone.
    QThreadPool::globalInstance()->start([state, job = std::move(job)]() mutable {
        job();
        // Frees the job's captures before the lock is taken and before the next job is launched.
        job = nullptr;
        std::function<void()> next;
        {
            // Checking the queue and giving up the slot happen under one lock. Otherwise a job
            // could be queued between the two, with nobody left to launch it.
            std::lock_guard lock(state->mutex);
            if (state->waiting.empty()) {
                --state->running;
                return;
            }
            next = std::move(state->waiting.front());
            state->waiting.pop_front();
        }
        launch(state, std::move(next));
    });
}

OffThreadLane::OffThreadLane(int maxRunning) : m_state(std::make_shared<State>())
{
    // With a limit of zero every job would queue and none would ever launch the next.
    m_state->maxRunning = std::max(1, maxRunning);
}

void OffThreadLane::start(std::function<void()> job) const
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->running >= m_state->maxRunning) {
            m_state->waiting.push_back(std::move(job));
            return;
        }
        ++m_state->running;
    }
    launch(m_state, std::move(job));
}

namespace off_thread_detail {

void start(std::function<void()> job, const OffThreadOptions &options)
{
    if (options.lane)
        options.lane->start(std::move(job));
    else
        QThreadPool::globalInstance()->start(std::move(job));
}

} // namespace off_thread_detail

} // namespace bruneld
