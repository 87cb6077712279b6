#pragma once

// Starting a coroutine without awaiting it. A failure that escapes the task is logged under the
// component's tag and dropped: nothing escapes into the event loop.

#include <QCoro/QCoroTask>

#include <string>

namespace bruneld {

void startDetached(QCoro::Task<void> task, std::string component);

} // namespace bruneld
