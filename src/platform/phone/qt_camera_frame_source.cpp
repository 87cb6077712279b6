/*
 * Runs the default camera through Qt Multimedia and passes its frames on as images. start() builds
 * a Pipeline and connects its signals; these move the state from starting to live or failed and
 * feed the frame listeners. stop() tears the pipeline down. State and failure reason change
 * together in setState, which tells the state listeners.
 */
#include "platform/phone/qt_camera_frame_source.h"

#include "shared/runtime/log.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace bruneld {

// Members are destroyed in reverse order, so the sink and the session go before the camera they
// were joined to.
struct QtCameraFrameSource::Pipeline
{
    QCamera camera;
    QMediaCaptureSession session;
    QVideoSink sink;

    explicit Pipeline(const QCameraDevice &device) : camera(device)
    {
        session.setCamera(&camera);
        session.setVideoSink(&sink);
    }
};

QtCameraFrameSource::QtCameraFrameSource() = default;

// Defined here, where Pipeline is complete, as unique_ptr needs the full type to delete it.
QtCameraFrameSource::~QtCameraFrameSource() = default;

bool QtCameraFrameSource::hasVideoInput()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

void QtCameraFrameSource::start()
{
    // A failed pipeline stays until here or stop(): never released inside its own signal.
    if (m_pipeline && m_state == CameraState::failed)
        m_pipeline.reset();
    // A pipeline that is starting or live is kept, which makes a second start() harmless.
    if (m_pipeline)
        return;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // No pipeline is built, so a later start() looks for a device again.
    if (device.isNull()) {
        setState(CameraState::noCamera);
        return;
    }
    m_pipeline = std::make_unique<Pipeline>(device);
    Pipeline *pipeline = m_pipeline.get();
    // The signals' context objects belong to the pipeline, so destroying it also ends the
    // connections whose lambdas capture `this`.
    QObject::connect(&pipeline->camera, &QCamera::errorOccurred, &pipeline->camera,
                     [this](QCamera::Error error, const QString &text) {
                         if (error != QCamera::NoError)
                             fail(text.isEmpty() ? QStringLiteral("The camera reported an error.") : text);
                     });
    QObject::connect(&pipeline->camera, &QCamera::activeChanged, &pipeline->camera, [this](bool active) {
        // The check for starting keeps a late report from turning failed back into live, or from
        // announcing live twice after a frame has already done so.
        if (active && m_state == CameraState::starting)
            setState(CameraState::live);
    });
    QObject::connect(&pipeline->sink, &QVideoSink::videoFrameChanged, &pipeline->sink,
                     [this](const QVideoFrame &frame) {
                         // Frames that still arrive after a failure are dropped before the costly
                         // conversion to an image.
                         if (m_state != CameraState::live && m_state != CameraState::starting)
                             return;
                         const QImage image = frame.toImage();
                         if (image.isNull())
                             return;
                         // Some backends deliver frames before they report the camera active.
                         if (m_state == CameraState::starting)
                             setState(CameraState::live);
                         m_frames.notify(image);
                     });
    // Set before the camera starts, because the handlers above move to live only from starting and
    // may be called during camera.start().
    setState(CameraState::starting);
    pipeline->camera.start();
}

void QtCameraFrameSource::stop()
{
    // After noCamera there is no pipeline but the state still has to return to stopped, so both
    // are tested.
    if (!m_pipeline && m_state == CameraState::stopped)
        return;
    // Listeners of the state change may start again; the old pipeline goes first.
    std::unique_ptr<Pipeline> old = std::move(m_pipeline);
    if (old)
        old->camera.stop();
    old.reset();
    setState(CameraState::stopped);
}

void QtCameraFrameSource::fail(const QString &reason)
{
    logLine("Mobile", "Camera failed: " + reason.toStdString());
    setState(CameraState::failed, reason);
}

void QtCameraFrameSource::setState(CameraState state, QString reason)
{
    // The reason counts too: a second failure with another text is announced. Callers that pass no
    // reason clear the old one.
    if (state == m_state && reason == m_failureReason)
        return;
    m_state = state;
    m_failureReason = std::move(reason);
    // Notified last, so a listener that reads state() and failureReason() sees the new pair.
    m_states.notify();
}

std::unique_ptr<ListenerToken> QtCameraFrameSource::listenFrames(FrameListener listener)
{
    return m_frames.add(std::move(listener));
}

std::unique_ptr<ListenerToken> QtCameraFrameSource::listenState(StateListener listener)
{
    return m_states.add(std::move(listener));
}

} // namespace bruneld
