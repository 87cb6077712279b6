/*
 * Turns one pointer's positions into steps along a single axis and a velocity at release. A press
 * opens the drag, moves yield nothing until the threshold is passed and then fix the axis, and
 * release or cancel closes it.
 */
#include "features/mobile/presentation/deck/pointer_drag.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

namespace bruneld {

void PointerDrag::press(QPointF position, quint64 timestampMs)
{
    m_down = true;
    m_pressPosition = position;
    m_lastPosition = position;
    m_axis.reset();
    m_velocity.reset();
    m_velocity.add(position, timestampMs);
}

std::optional<PointerDrag::Step> PointerDrag::move(QPointF position, quint64 timestampMs)
{
    if (!m_down)
        return std::nullopt;
    m_velocity.add(position, timestampMs);
    if (!m_axis) {
        const QPointF moved = position - m_pressPosition;
        if (std::hypot(moved.x(), moved.y()) < QGuiApplication::styleHints()->startDragDistance())
            return std::nullopt;
        // A tie goes to vertical. With a drag distance of 10, a movement of (6, 8) measures
        // exactly 10, so it starts a vertical drag with a first delta of 8.
        m_axis = std::abs(moved.y()) >= std::abs(moved.x()) ? DragAxis::vertical : DragAxis::horizontal;
        m_lastPosition = position;
        return Step{true, along(moved)};
    }
    const double delta = along(position - m_lastPosition);
    m_lastPosition = position;
    return Step{false, delta};
}

double PointerDrag::release(QPointF position, quint64 timestampMs)
{
    if (!m_down)
        return 0;
    m_velocity.add(position, timestampMs);
    // along() dereferences m_axis, hence the test.
    const double velocity = m_axis ? along(m_velocity.velocity()) : 0;
    m_down = false;
    return velocity;
}

void PointerDrag::cancel()
{
    m_down = false;
    m_axis.reset();
    m_velocity.reset();
}

} // namespace bruneld
