#pragma once

#include "platform/phone/listeners.h"

#include <memory>

namespace bruneld {

// One accelerometer sample without gravity, in m/s².
struct MotionSample
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The user accelerometer, sampled every 200 ms while anyone listens. Without a sensor nobody is
// ever called. Listeners are called on the GUI thread.
class MotionSensor
{
public:
    using Listener = std::function<void(const MotionSample &)>;
    static constexpr int sampleRateHz = 5;

    virtual ~MotionSensor() = default;
    virtual bool isAvailable() const = 0;
    [[nodiscard]] virtual std::unique_ptr<ListenerToken> listen(Listener listener) = 0;
};

// No accelerometer: what a desktop has.
class NoMotionSensor final : public MotionSensor
{
public:
    bool isAvailable() const override { return false; }
    std::unique_ptr<ListenerToken> listen(Listener listener) override { return m_listeners.add(std::move(listener)); }

private:
    Listeners<const MotionSample &> m_listeners;
};

} // namespace bruneld
