#pragma once

#include "platform/phone/motion_sensor.h"

#include <memory>
#include <string>

namespace bruneld {

// QtSensors' accelerometer in user mode (gravity taken out). A backend whose identifier starts
// with "dummy." (the desktop's constant 9.8) is no sensor. The sensor runs only while someone
// listens.
class QtMotionSensor final : public MotionSensor
{
public:
    QtMotionSensor();
    ~QtMotionSensor() override;

    bool isAvailable() const override;
    std::unique_ptr<ListenerToken> listen(Listener listener) override;

    // Whether a backend with that identifier stands for a real sensor.
    static bool isRealBackend(const std::string &identifier);

private:
    class Reader;
    void updateRunning();

    Listeners<const MotionSample &> m_listeners;
    std::unique_ptr<Reader> m_reader;
};

} // namespace bruneld
