#pragma once

#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace bruneld::test {

// Holds every thread of the global pool (where offThread work runs) until release(), so a test can
// see what waits for a worker and what the GUI thread does on its own.
class WorkerPoolBlock
{
public:
    WorkerPoolBlock()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([state = m_state] {
                std::unique_lock lock(state->mutex);
                ++state->holding;
                state->changed.notify_all();
                state->changed.wait(lock, [&] { return state->released; });
            });
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->holding == threads; });
    }
    ~WorkerPoolBlock() { release(); }

    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        int holding = 0;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace bruneld::test
