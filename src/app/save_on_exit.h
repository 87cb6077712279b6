#pragma once

// Holds the end of the run until the host's save has finished: the host state and its database
// go when the run ends, and an edit whose save was still on its way would be lost with them.
// It waits when the application quits (aboutToQuit: "Exit", or a close with no notification
// icon) and when the session ends (commitDataRequest), never longer than `limit`.

#include <QObject>

#include <chrono>

namespace bruneld {

class HostState;
class TimerSource;

class SaveOnExit final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds limit{5};

    SaveOnExit(HostState &host, TimerSource &timers, QObject *parent = nullptr);

    // Runs the event loop (without user input) until a save pass covering everything has
    // finished, or `limit` has passed; true when saved. A save that once ran out of time is not
    // waited for again.
    bool finishSaving();

private:
    HostState &m_host;
    TimerSource &m_timers;
    bool m_gaveUp = false;
};

} // namespace bruneld
