#include "shared/runtime/detached_task.h"

#include "shared/runtime/log.h"

#include <exception>

namespace bruneld {

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, std::string component)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        logLine(component, std::string("Background task failed: ") + error.what());
    } catch (...) {
        logLine(component, "Background task failed");
    }
}

} // namespace

void startDetached(QCoro::Task<void> task, std::string component)
{
    // QCoro tasks start at once and free themselves when they end, also when nobody holds them.
    [[maybe_unused]] auto running = guarded(std::move(task), std::move(component));
}

} // namespace bruneld
