#pragma once

// A result that arrives later from an event handler and is awaited with co_await.
//
// Threads: resolve, fail and the co_await all happen on one thread (the GUI thread); results
// from other threads are posted there first. The waiting coroutine resumes inside resolve or
// fail, so call those from an event handler, never from code that cannot take re-entry.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace bruneld {

template <typename T>
class Completion
{
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        bool done = false;
    };

public:
    // Only the first resolve or fail counts; later ones are ignored.
    void resolve(T value) const
    {
        if (m_state->done)
            return;
        m_state->value = std::move(value);
        finish();
    }

    void fail(std::exception_ptr error) const
    {
        if (m_state->done)
            return;
        m_state->error = std::move(error);
        finish();
    }

    template <typename Error>
    void fail(Error error) const
    {
        fail(std::make_exception_ptr(std::move(error)));
    }

    bool isDone() const { return m_state->done; }

    auto operator co_await() const
    {
        struct Awaiter
        {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->done; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
            T await_resume()
            {
                if (state->error)
                    std::rethrow_exception(state->error);
                return std::move(*state->value);
            }
        };
        return Awaiter{m_state};
    }

private:
    void finish() const
    {
        m_state->done = true;
        if (auto waiter = std::exchange(m_state->waiter, {}))
            waiter.resume();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace bruneld
