#pragma once

// Runs a coroutine to its end inside a local event loop, with a watchdog.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace bruneld::test {

class TaskTimedOut : public std::runtime_error
{
public:
    TaskTimedOut() : std::runtime_error("task did not finish in time") {}
};

namespace detail {

template <typename T>
struct TaskRun
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
};

template <typename T>
QCoro::Task<void> drive(std::shared_ptr<TaskRun<T>> run, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            run->value = co_await std::move(task);
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
    run->loop.quit();
}

} // namespace detail

// Returns the task's value or rethrows its exception; throws TaskTimedOut after `limit`.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto run = std::make_shared<detail::TaskRun<T>>();
    auto driver = detail::drive<T>(run, std::move(task));
    if (!run->done) {
        QTimer::singleShot(limit, &run->loop, &QEventLoop::quit);
        run->loop.exec();
    }
    if (!run->done)
        throw TaskTimedOut();
    if (run->error)
        std::rethrow_exception(run->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*run->value);
}

} // namespace bruneld::test
