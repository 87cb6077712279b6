#include "features/host/presentation/window/swipe_drag.h"

#include <cmath>

namespace bruneld {

void SwipeDrag::begin(QPointF position, TimePoint at)
{
    m_active = true;
    m_start = position;
    m_count = 0;
    add(position, at);
}

void SwipeDrag::move(QPointF position, TimePoint at)
{
    if (m_active)
        add(position, at);
}

void SwipeDrag::add(QPointF position, TimePoint at)
{
    // A sample at the same moment replaces the last one: the end of a move and its release.
    if (m_count > 0 && m_samples[(m_count - 1) % 8].at == at) {
        m_samples[(m_count - 1) % 8].position = position;
        return;
    }
    m_samples[m_count % 8] = {position, at};
    ++m_count;
}

std::optional<double> SwipeDrag::end(QPointF position, TimePoint at)
{
    if (!m_active)
        return std::nullopt;
    m_active = false;
    add(position, at);
    const QPointF moved = position - m_start;
    if (std::abs(moved.x()) < minDistance || std::abs(moved.x()) <= std::abs(moved.y()))
        return std::nullopt;
    if (m_count < 2)
        return 0.0;
    const Sample &last = m_samples[(m_count - 1) % 8];
    // The oldest sample within the window, else the one just before the last.
    int first = m_count - 2;
    for (int i = m_count - 2; i >= std::max(0, m_count - 8); --i) {
        if (last.at - m_samples[i % 8].at > velocityWindow)
            break;
        first = i;
    }
    const Sample &from = m_samples[first % 8];
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(last.at - from.at).count();
    if (elapsed <= 0)
        return 0.0;
    return (last.position.x() - from.position.x()) * 1e6 / double(elapsed);
}

} // namespace bruneld
