/*
 * The widget borrows its timer source and owns the frame timer, which it holds only between being
 * shown and being hidden.
 */
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace bruneld {

class TimerHandle;
class TimerSource;

// An indeterminate progress ring that turns only while it is shown.
class BusySpinner final : public QWidget
{
    Q_OBJECT

public:
    BusySpinner(TimerSource &timers, QColor color, int size, QWidget *parent = nullptr);
    // Defined in the source file, where TimerHandle is a complete type, as the unique_ptr needs to
    // delete it.
    ~BusySpinner() override;

    void setColor(QColor color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Held by reference, so the source must outlive the spinner.
    TimerSource &m_timers;
    QColor m_color;
    std::unique_ptr<TimerHandle> m_frames;
    int m_angle = 0;
};

} // namespace bruneld
