#pragma once

// The LCD ticker's scrolling row: the text and its separator as one segment, measured once per
// layout, drawn as many times side by side as cover the width plus one into one cached row, and
// moved by exactly one segment per cycle, so the loop is seamless. The cycle runs on the
// scope's clock and restarts from its start only when its length changes.

#include "domain/epoch_time.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <chrono>

class QPainter;

namespace bruneld {

class TimerSource;

class DesktopTickerMarquee
{
public:
    explicit DesktopTickerMarquee(TimerSource &timers);

    void setContent(const QString &text, const QString &separator, const QColor &colour, double speed,
                    bool scrollsRight);
    // Measures the segment for the width (when anything changed) and takes up the new cycle.
    void layout(double availableWidth, double rowHeight, qreal devicePixelRatio);

    // Cycle progress now, 0 <= t < 1.
    double progress() const;

    void paint(QPainter &painter, const QRectF &box);

    static QFont font();

private:
    // The tests' reach into what no owner of it calls.
    friend struct DesktopTickerMarqueeParts;

    std::chrono::milliseconds cycle() const { return m_cycle; }
    double segmentWidth() const { return m_segmentWidth; }
    int copies() const { return m_copies; }
    // The row's shift now (0 >= shift > -segment width).
    double shift() const;

    TimerSource &m_timers;
    QString m_segment;
    QColor m_colour;
    double m_speed = 32;
    bool m_scrollsRight = false;
    double m_width = -1;
    double m_rowHeight = 0;
    qreal m_ratio = 1;
    bool m_dirty = true;
    double m_segmentWidth = 0;
    int m_copies = 1;
    std::chrono::milliseconds m_cycle{8000};
    TimePoint m_start;
    QPixmap m_row;
};

} // namespace bruneld
