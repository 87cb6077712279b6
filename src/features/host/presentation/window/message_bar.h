#pragma once

// The one message bar at the bottom of a host window: a new message replaces the shown one, and
// each goes away after `lifetime` on the scope's clock, but a lasting one stays until it is
// dismissed or replaced. Failures are red.

#include <QLabel>

#include <chrono>
#include <functional>
#include <memory>

class QToolButton;

namespace bruneld {

class TimerHandle;
class TimerSource;

class MessageBar final : public QLabel
{
    Q_OBJECT

public:
    enum class Kind { info, failure };
    static constexpr std::chrono::seconds lifetime{4};

    // A button at the bar's end ("Undo"); a press runs it and closes the bar.
    struct Action
    {
        QString text;
        std::function<void()> run;
    };

    // Shows `text` over `anchor`'s window, replacing the bar shown there.
    static MessageBar *show(QWidget *anchor, const QString &text, Kind kind, TimerSource &timers);
    static MessageBar *show(QWidget *anchor, const QString &text, Kind kind, TimerSource &timers, Action action);
    // A failure that stands until dismissLasting (a save that keeps failing).
    static MessageBar *showLasting(QWidget *anchor, const QString &text);
    // Removes the lasting bar shown over that window, if it is the one shown.
    static void dismissLasting(const QWidget *anchor);
    // The bar shown over that window, or null.
    static MessageBar *current(const QWidget *anchor);

    ~MessageBar() override;

    Kind kind() const { return m_kind; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // A bar that offers an action stays long enough to read it and reach its button, and as
    // long as the pointer rests on it.
    static constexpr std::chrono::seconds actionLifetime{10};

    MessageBar(QWidget *window, const QString &text, Kind kind, TimerSource *expiryTimers, Action action);
    static MessageBar *replace(QWidget *anchor, const QString &text, Kind kind, TimerSource *expiryTimers,
                               Action action);
    bool isLasting() const { return !m_expiry; }
    void place();
    void expireAfter(std::chrono::milliseconds wait);

    Kind m_kind;
    QToolButton *m_action = nullptr;
    TimerSource *m_expiryTimers;
    std::unique_ptr<TimerHandle> m_expiry;
};

} // namespace bruneld
