#pragma once

// Measures how long the GUI thread's event loop went without answering while the watch lived:
// a timer that should fire every few milliseconds records the longest gap between its turns.

#include "support/build_speed.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace bruneld::test {

class EventLoopWatch
{
public:
    // Far above the 100 ms a user notices, far below the seconds a blocked loop takes: a loaded
    // machine must not make it fail, and the slower sanitizer build has its own.
    static constexpr std::chrono::milliseconds responsiveBound = forThisBuild(std::chrono::milliseconds(1500));

    EventLoopWatch()
    {
        m_clock.start();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start();
    }

    // The longest time between two turns so far, the running one included.
    std::chrono::milliseconds longestGap() const
    {
        return std::chrono::milliseconds(std::max(m_longest, m_clock.elapsed()));
    }
    bool stayedResponsive() const { return longestGap() < responsiveBound; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_longest = 0;
};

} // namespace bruneld::test
