/*
 * Holds the given content edge to edge and turns gesture events from the motion service into a
 * vibration followed by an action request. Without a motion sensor no service is made and the
 * widget is a plain container. The service starts at the first show and is stopped in the
 * destructor.
 */
#include "features/mobile/presentation/sensor_wrapper.h"

#include "features/mobile/services/mobile_sensor_service.h"
#include "platform/phone/phone_services.h"
#include "shared/runtime/log.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

#include <QVBoxLayout>

namespace bruneld {

SensorWrapper::SensorWrapper(AppStateScope &scope, QWidget *content, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("sensorWrapper"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    if (MotionSensor *sensor = scope.phoneServices().motion)
        m_service = std::make_unique<MobileSensorService>(*sensor, scope.timers());
}

SensorWrapper::~SensorWrapper()
{
    if (m_service)
        m_service->stop();
}

void SensorWrapper::showEvent(QShowEvent *)
{
    // A widget can be shown many times; the flag keeps later shows from starting the service
    // again.
    if (m_started || !m_service)
        return;
    m_started = true;
    // The service goes with this widget, so the handler never outlives it.
    m_service->start([this](const std::string &event) { handle(event); });
}

void SensorWrapper::handle(const std::string &event)
{
    // An exception from the haptics or the action is logged here and does not reach the sensor
    // service that called the handler.
    try {
        Haptics *haptics = m_scope.phoneServices().haptics;
        MobileActionControl *mobile = m_scope.mobileActions();
        if (event == "shake") {
            if (haptics)
                haptics->vibratePattern({0, 10, 40, 10}, {});
            if (mobile)
                mobile->executeAction(shakeActionId);
        } else if (event == "lift") {
            if (haptics)
                haptics->vibrate(std::chrono::milliseconds(50), 128);
            if (mobile)
                mobile->executeAction(liftActionId);
        }
    } catch (const std::exception &error) {
        logLine("Mobile", std::string("Motion gesture failed: ") + error.what());
    }
}

} // namespace bruneld
