#pragma once

// Waiting for real input to reach the program: XTest hands it to the X server, which passes it
// on to Qt's connection in its own time.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <atomic>

namespace bruneld::test {

// Counts the events of one type the application delivers, to wait until real input has arrived
// (seen() may be read from another thread).
class EventCount final : public QObject
{
public:
    explicit EventCount(QEvent::Type type) : m_type(type) { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Once per event, at the window that the X server delivered it to.
        if (event->type() == m_type && object->isWindowType())
            ++m_seen;
        return false;
    }

private:
    QEvent::Type m_type;
    std::atomic<int> m_seen{0};
};

// Waits until more than `before` of the counted events have reached the program, then runs the
// turns of the loop they queued: posted events, zero timers and deleteLater's deletions.
inline bool arrived(const EventCount &count, int before)
{
    const bool ok = QTest::qWaitFor([&] { return count.seen() > before; }, 10000);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ok;
}

} // namespace bruneld::test
