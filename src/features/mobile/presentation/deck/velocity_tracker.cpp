/*
 * Keeps a short run of timed positions in time order and returns the slope of their best-fit line
 * as a velocity.
 */
#include "features/mobile/presentation/deck/velocity_tracker.h"

namespace bruneld {

void VelocityTracker::add(QPointF position, quint64 timestampMs)
{
    // A time stamp going backwards starts a new stroke rather than bending the fit.
    if (!m_samples.empty() && timestampMs < m_samples.back().timestampMs)
        m_samples.clear();
    m_samples.push_back({position, timestampMs});
    // Time never runs backwards within the deque, so this unsigned subtraction cannot wrap; the
    // newest sample always stays.
    while (m_samples.size() > 1 && timestampMs - m_samples.front().timestampMs > windowMs)
        m_samples.pop_front();
}

QPointF VelocityTracker::velocity() const
{
    if (m_samples.size() < 2)
        return {};
    const quint64 origin = m_samples.front().timestampMs;
    double meanT = 0;
    QPointF mean;
    for (const Sample &sample : m_samples) {
        meanT += double(sample.timestampMs - origin);
        mean += sample.position;
    }
    const double count = double(m_samples.size());
    meanT /= count;
    mean /= count;
    double tt = 0;
    QPointF tp;
    for (const Sample &sample : m_samples) {
        const double t = double(sample.timestampMs - origin) - meanT;
        tt += t * t;
        tp += t * (sample.position - mean);
    }
    // Samples that all share one time stamp have no slope, so this avoids dividing by zero.
    if (tt <= 0)
        return {};
    // Positions 0 and 10 at 0 and 10 ms give tp 50, tt 50: 1000 px/s.
    return tp / tt * 1000.0; // per ms to per s
}

} // namespace bruneld
