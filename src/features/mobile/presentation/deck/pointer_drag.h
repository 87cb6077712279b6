#pragma once

#include "features/mobile/presentation/deck/velocity_tracker.h"
#include "features/mobile/view_models/deck_swipe.h"

#include <QPointF>

#include <optional>

namespace bruneld {

// One pointer's drag: it starts once the pointer has moved the platform's drag distance from
// where it went down, and its axis is fixed then, by the larger part of that movement.
class PointerDrag
{
public:
    struct Step
    {
        bool started = false; // this move started the drag
        double delta = 0;     // along the axis since the last move (since the press when started)
    };

    void press(QPointF position, quint64 timestampMs);
    // Nothing while no pointer is down or the drag has not started.
    std::optional<Step> move(QPointF position, quint64 timestampMs);
    // The primary velocity (along the axis, px/s) and clears the pointer; 0 when not dragging.
    double release(QPointF position, quint64 timestampMs);
    void cancel();

    bool isDown() const { return m_down; }
    std::optional<DragAxis> axis() const { return m_axis; }

private:
    double along(QPointF vector) const { return *m_axis == DragAxis::vertical ? vector.y() : vector.x(); }

    bool m_down = false;
    QPointF m_pressPosition;
    QPointF m_lastPosition;
    std::optional<DragAxis> m_axis;
    VelocityTracker m_velocity;
};

} // namespace bruneld
