#pragma once

// Holds the end of the run until the host's save has finished: the host state and its database
// go when the run ends, and an edit whose save was still on its way would be lost with them.
// It waits when the application quits (aboutToQuit: "Exit", or a close with no notification
// icon) and when the session ends (commitDataRequest), never longer than `limit`. Before a quit
// the user asked for, confirmQuit waits the same way and, when the changes still could not be
// saved, asks whether to quit anyway. A run that ends with changes unsaved says so in the log,
// and lostChanges() has the program end with a non-zero code.

#include <QObject>
#include <QString>

#include <chrono>

namespace bruneld {

class AppStateScope;
class HostState;
class TimerSource;

class SaveOnExit final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds limit{5};

    // scope: the language of the question; null asks in English.
    SaveOnExit(HostState &host, TimerSource &timers, const AppStateScope *scope = nullptr, QObject *parent = nullptr);

    // Before Exit or a closing window: true to go on quitting. Saves first (as finishSaving);
    // when that fails, "Your changes could not be saved. Quit anyway?" with Quit and Cancel.
    bool confirmQuit();

    // The run ends (or is ending) with changes the store does not have.
    bool lostChanges() const { return m_lost; }

private:
    // The tests' reach into what no owner of it calls.
    friend struct SaveOnExitParts;

    static inline const QString questionName = QStringLiteral("quitUnsavedQuestion");

    // Runs the event loop (without user input) until a save pass covering everything has
    // finished, or `limit` has passed; true when saved. A save that once ran out of time is not
    // waited for again; after one that finished, only what has changed since is waited for.
    bool finishSaving();
    void finishOnQuit();
    bool askQuitAnyway();
    void noteLost();

    HostState &m_host;
    TimerSource &m_timers;
    const AppStateScope *m_scope;
    bool m_gaveUp = false;
    bool m_lost = false;
    bool m_savedWhole = false; // a pass covering everything has finished
};

} // namespace bruneld
