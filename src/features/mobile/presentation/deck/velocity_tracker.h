#pragma once

#include <QPointF>

#include <deque>

namespace bruneld {

// Pointer velocity from event time stamps: a least-squares line through the positions of the
// last 100 ms, so one jittery sample cannot flip a swipe. Zero with fewer than two samples.
class VelocityTracker
{
public:
    void reset() { m_samples.clear(); }
    void add(QPointF position, quint64 timestampMs);
    QPointF velocity() const; // px/s

private:
    static constexpr quint64 windowMs = 100;

    struct Sample
    {
        QPointF position;
        quint64 timestampMs;
    };
    std::deque<Sample> m_samples;
};

} // namespace bruneld
