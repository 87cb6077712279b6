/*
 * Delivers accelerometer samples to listeners and keeps the sensor running just while there are
 * some. listen() registers the callback and wraps its token; adding or dropping one calls
 * updateRunning(), which starts or stops the Reader's sensor to match. Each new reading then goes
 * from the Reader to m_listeners as a MotionSample.
 */
#include "platform/phone/qt_motion_sensor.h"

#include "shared/runtime/log.h"

#include <QAccelerometer>
#include <QPointer>

namespace bruneld {

class QtMotionSensor::Reader
{
public:
    explicit Reader(QtMotionSensor &owner) : m_owner(owner)
    {
        // User mode leaves gravity out, as MotionSample requires.
        m_sensor.setAccelerationMode(QAccelerometer::User);
        m_sensor.setDataRate(sampleRateHz);
        // Connecting comes first because it fills in the identifier that isRealBackend examines.
        // If either check fails, no signal is connected and setRunning() does nothing.
        m_available = m_sensor.connectToBackend() && isRealBackend(m_sensor.identifier().toStdString());
        if (!m_available)
            return;
        QObject::connect(&m_sensor, &QSensor::readingChanged, &m_sensor, [this] {
            // An exception from a listener must not travel through Qt's signal delivery. It ends
            // the round for this sample, so listeners after the throwing one miss it, but the next
            // sample is delivered as usual.
            try {
                if (const QAccelerometerReading *reading = m_sensor.reading())
                    m_owner.m_listeners.notify(MotionSample{reading->x(), reading->y(), reading->z()});
            } catch (const std::exception &error) {
                logLine("Mobile", std::string("Accelerometer sample dropped: ") + error.what());
            }
        });
    }

    bool available() const { return m_available; }
    void setRunning(bool running)
    {
        // Compares with the sensor's real state, so a further listener does not restart it, and a
        // start that failed is tried again at the next listen().
        if (!m_available || running == m_sensor.isActive())
            return;
        if (running) {
            if (!m_sensor.start())
                logLine("Mobile", "Accelerometer did not start");
        } else {
            m_sensor.stop();
        }
    }

private:
    QtMotionSensor &m_owner;
    QAccelerometer m_sensor;
    bool m_available = false;
};

QtMotionSensor::QtMotionSensor() : m_reader(std::make_unique<Reader>(*this)) {}

QtMotionSensor::~QtMotionSensor() = default;

bool QtMotionSensor::isRealBackend(const std::string &identifier)
{
    // Having a backend is not enough: one whose identifier is empty or begins with "dummy." counts
    // as no sensor.
    return !identifier.empty() && !identifier.starts_with("dummy.");
}

bool QtMotionSensor::isAvailable() const
{
    return m_reader->available();
}

std::unique_ptr<ListenerToken> QtMotionSensor::listen(Listener listener)
{
    // The sensor starts with the first listener and stops when the last token goes.
    class Tracked final : public ListenerToken
    {
    public:
        Tracked(std::unique_ptr<ListenerToken> inner, QtMotionSensor &owner) : m_inner(std::move(inner)), m_owner(owner)
        {
        }
        ~Tracked() override
        {
            // Unregisters first; otherwise updateRunning() would still count this listener and the
            // sensor would run on after the last one.
            m_inner.reset();
            m_owner.updateRunning();
        }

    private:
        std::unique_ptr<ListenerToken> m_inner;
        QtMotionSensor &m_owner;
    };
    auto token = std::make_unique<Tracked>(m_listeners.add(std::move(listener)), *this);
    // Comes after the registration, since the sensor starts only when the list is not empty.
    updateRunning();
    return token;
}

void QtMotionSensor::updateRunning()
{
    m_reader->setRunning(!m_listeners.empty());
}

} // namespace bruneld
