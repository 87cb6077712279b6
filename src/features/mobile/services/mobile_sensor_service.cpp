/*
 * While a subscription is held, each sensor sample passes through the gesture detector with the
 * current time, and the callback is called once per event name.
 */
#include "features/mobile/services/mobile_sensor_service.h"

#include "platform/phone/motion_sensor.h"
#include "shared/runtime/timer_source.h"

#include <cmath>

namespace bruneld {

std::vector<std::string> MotionGestureDetector::feed(const MotionSample &sample, TimePoint now)
{
    std::vector<std::string> events;
    // The start time seeds m_lastShakeAt, so no shake counts during the detector's first second.
    if (std::abs(sample.x) + std::abs(sample.y) + std::abs(sample.z) > shakeThreshold
        && now - m_lastShakeAt > shakeGap) {
        m_lastShakeAt = now;
        events.emplace_back("shake");
    }
    // Every such sample: a lift has no minimum gap.
    if (sample.z > liftThreshold)
        events.emplace_back("lift");
    if (sample.z < knockThreshold) {
        const auto since = now - m_lastTapAt;
        // Knocks at 0 and 250 ms pair up; after a gap of 100 ms or less, or 400 ms or more, this
        // knock becomes the first of a new pair.
        if (since > knockMin && since < knockMax) {
            events.emplace_back("double-tap");
            // So a third knock cannot pair with the second.
            m_lastTapAt = now - std::chrono::seconds(1);
        } else {
            m_lastTapAt = now;
        }
    }
    return events;
}

MobileSensorService::MobileSensorService(MotionSensor &sensor, TimerSource &timers)
    : m_sensor(sensor)
    , m_timers(timers)
    , m_detector(timers.now())
{
}

MobileSensorService::~MobileSensorService() = default;

void MobileSensorService::start(Callback callback)
{
    // Starting again replaces the held subscription, while the detector keeps its last shake and
    // knock times.
    m_subscription = m_sensor.listen([this, callback = std::move(callback)](const MotionSample &sample) {
        for (const std::string &event : m_detector.feed(sample, m_timers.now()))
            callback(event);
    });
}

void MobileSensorService::stop()
{
    m_subscription.reset();
}

} // namespace bruneld
