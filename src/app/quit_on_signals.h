#pragma once

// Turns SIGTERM (the session's log-off), SIGINT and SIGHUP into an ordinary quit of the
// application through its event loop, so the end of the run waits for the save as Exit does.
// The handler only writes the signal's number to a socket pair; a notifier on the GUI thread
// reads it. After the first signal the default action is back: a second one ends at once.

#include <QObject>

class QSocketNotifier;

namespace bruneld {

class QuitOnSignals final : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals &) = delete;
    QuitOnSignals &operator=(const QuitOnSignals &) = delete;

private:
    void received();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace bruneld
