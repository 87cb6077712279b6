#pragma once

// A horizontal page or tab swipe: a drag read, when it ends, by its velocity over its last
// 100 ms, not over its last step (a mouse's release comes where its last move was). Positions are
// global (the drag may cross tiles); times come from the caller's clock.

#include "domain/epoch_time.h"

#include <QPointF>

#include <optional>

namespace bruneld {

class SwipeDrag
{
public:
    void begin(QPointF position, TimePoint at);
    void move(QPointF position, TimePoint at);
    // The horizontal end velocity in px/s when the drag was a horizontal one; none otherwise.
    std::optional<double> end(QPointF position, TimePoint at);
    void cancel() { m_active = false; }
    bool isActive() const { return m_active; }

private:
    // A drag shorter than this, or more vertical than horizontal, is no swipe (a click stays one).
    static constexpr double minDistance = 10;
    // Samples older than this before the last one do not count for the end velocity.
    static constexpr std::chrono::milliseconds velocityWindow{100};

    struct Sample
    {
        QPointF position;
        TimePoint at;
    };
    void add(QPointF position, TimePoint at);

    bool m_active = false;
    QPointF m_start;
    Sample m_samples[8];
    int m_count = 0;
};

} // namespace bruneld
