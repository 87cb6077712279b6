#pragma once

// The swipe rules of the phone deck and its tiles, and the deck's swipe bookkeeping. Pure.

#include <set>

namespace bruneld {

inline constexpr double swipeMinVelocity = 300; // px/s
inline constexpr double swipeMinDistance = 64;  // px

// Along one axis, negative = up or left.
enum class SwipeDirection { none, negative, positive };

// Fast swipes go the velocity's way; slow ones count when long enough.
SwipeDirection swipeDirection(double velocity, double distance);

// A tile's horizontal rule: only fast swipes count, whatever their length.
SwipeDirection fastSwipeDirection(double velocity);

enum class DragAxis { vertical, horizontal };

// What the deck keeps between drag events: distances per axis and the pointers that are down on
// control-surface tiles. A swipe is refused while such a pointer is down, and also when one went
// down during the swipe.
class DeckSwipeTracker
{
public:
    void dragStart(DragAxis axis);
    void dragUpdate(DragAxis axis, double delta, bool axisEnabled);
    // The swipe to make, if any; resets the axis.
    SwipeDirection dragEnd(DragAxis axis, double velocity, bool axisEnabled);

    void controlPointerDown(int id);
    void controlPointerEnd(int id);

    double distance(DragAxis axis) const { return axis == DragAxis::vertical ? m_vertical : m_horizontal; }

private:
    // The tests' reach into what no owner of it calls.
    friend struct DeckSwipeTrackerParts;

    bool suppressed() const { return !m_controlPointers.empty(); }
    bool blocked() const { return m_swipeBlocked; }

    double &distanceOf(DragAxis axis) { return axis == DragAxis::vertical ? m_vertical : m_horizontal; }

    double m_horizontal = 0;
    double m_vertical = 0;
    std::set<int> m_controlPointers;
    bool m_swipeBlocked = false;
};

} // namespace bruneld
