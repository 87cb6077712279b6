#pragma once

// Shake, lift and double knock from the user accelerometer. The detector is pure (samples and
// their times in, event names out); the service feeds it from the platform's sensor.

#include "domain/epoch_time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bruneld {

class ListenerToken;
class MotionSensor;
struct MotionSample;
class TimerSource;

class MotionGestureDetector
{
public:
    explicit MotionGestureDetector(TimePoint start) : m_lastShakeAt(start), m_lastTapAt(start) {}

    // "shake", "lift" and "double-tap", in that order, for one sample.
    std::vector<std::string> feed(const MotionSample &sample, TimePoint now);

private:
    static constexpr double shakeThreshold = 35.0; // |x| + |y| + |z|, m/s²
    static constexpr double liftThreshold = 18.0;  // z
    static constexpr double knockThreshold = -12.0;
    static constexpr std::chrono::milliseconds shakeGap{1000};
    static constexpr std::chrono::milliseconds knockMin{100};
    static constexpr std::chrono::milliseconds knockMax{400};

    TimePoint m_lastShakeAt;
    TimePoint m_lastTapAt;
};

class MobileSensorService
{
public:
    using Callback = std::function<void(const std::string &event)>;

    MobileSensorService(MotionSensor &sensor, TimerSource &timers);
    ~MobileSensorService();

    void start(Callback callback);
    void stop();

private:
    MotionSensor &m_sensor;
    TimerSource &m_timers;
    MotionGestureDetector m_detector;
    std::unique_ptr<ListenerToken> m_subscription;
};

} // namespace bruneld
