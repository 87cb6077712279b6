/*
 * Decides whether a finger's drag counts as a swipe. The tracker sums the movement of each axis
 * from dragStart through dragUpdate, and dragEnd judges it with swipeDirection unless a pointer on
 * a control tile has blocked it.
 */
#include "features/mobile/view_models/deck_swipe.h"

#include <cmath>

namespace bruneld {

SwipeDirection swipeDirection(double velocity, double distance)
{
    // A slow drag is judged by distance alone: -200 px/s after 80 px is still positive. Exactly
    // 300 px/s already counts as fast.
    if (std::abs(velocity) < swipeMinVelocity) {
        if (distance < -swipeMinDistance)
            return SwipeDirection::negative;
        if (distance > swipeMinDistance)
            return SwipeDirection::positive;
        return SwipeDirection::none;
    }
    return velocity < 0 ? SwipeDirection::negative : SwipeDirection::positive;
}

SwipeDirection fastSwipeDirection(double velocity)
{
    if (velocity < -swipeMinVelocity)
        return SwipeDirection::negative;
    if (velocity > swipeMinVelocity)
        return SwipeDirection::positive;
    return SwipeDirection::none;
}

void DeckSwipeTracker::dragStart(DragAxis axis)
{
    // Clears a block left by an earlier gesture, but not while a control pointer is still down.
    if (m_controlPointers.empty())
        m_swipeBlocked = false;
    distanceOf(axis) = 0;
}

void DeckSwipeTracker::dragUpdate(DragAxis axis, double delta, bool axisEnabled)
{
    if (m_controlPointers.empty() && axisEnabled)
        distanceOf(axis) += delta;
}

SwipeDirection DeckSwipeTracker::dragEnd(DragAxis axis, double velocity, bool axisEnabled)
{
    // Taken and reset before the early returns, so a refused drag leaves no distance for the next
    // one.
    const double distance = distanceOf(axis);
    distanceOf(axis) = 0;
    if (!axisEnabled)
        return SwipeDirection::none;
    if (!m_controlPointers.empty() || m_swipeBlocked) {
        // The block outlasts the pointer that caused it: this swipe is still refused, and the next
        // one is free.
        if (m_controlPointers.empty())
            m_swipeBlocked = false;
        return SwipeDirection::none;
    }
    return swipeDirection(velocity, distance);
}

void DeckSwipeTracker::controlPointerDown(int id)
{
    m_controlPointers.insert(id);
    m_swipeBlocked = true;
    m_horizontal = 0;
    m_vertical = 0;
}

void DeckSwipeTracker::controlPointerEnd(int id)
{
    // The block stays set here on purpose of the rule in dragEnd: lifting the control finger
    // mid-drag must not let that drag become a swipe.
    m_controlPointers.erase(id);
    m_horizontal = 0;
    m_vertical = 0;
}

} // namespace bruneld
