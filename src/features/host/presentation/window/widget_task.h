#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace bruneld {

class TimerSource;

// Starts a long operation for a widget without waiting for it. `done` runs after it succeeded
// and a failure shows the red message bar, both only while the widget still exists.
void startForWidget(QWidget *widget, QCoro::Task<void> task, TimerSource &timers, std::function<void()> done = {});

} // namespace bruneld
