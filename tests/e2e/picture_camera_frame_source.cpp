/*
 * A camera driven by a timer: showing a picture and starting the camera, in either order, set the
 * timer going, and each tick hands the held image to the frame listeners. The state goes from
 * stopped to starting and turns live on the first tick, or is noCamera while marked missing. State
 * listeners are told only when the value really changes.
 */
#include "e2e/picture_camera_frame_source.h"

namespace bruneld::test {

PictureCameraFrameSource::PictureCameraFrameSource(std::chrono::milliseconds framePeriod)
{
    m_frameTimer.setInterval(framePeriod);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_frameTimer, &QTimer::timeout, &m_frameTimer, [this] { deliverFrame(); });
}

bool PictureCameraFrameSource::showPicture(const QString &path)
{
    QImage picture(path);
    if (picture.isNull())
        return false;
    m_picture = std::move(picture);
    m_missing = false;
    if (m_state == CameraState::noCamera)
        setState(CameraState::starting);
    // A running timer is left alone: restarting it for each new picture would put off the next
    // tick by a full period.
    if (m_state != CameraState::stopped && !m_frameTimer.isActive())
        m_frameTimer.start();
    return true;
}

void PictureCameraFrameSource::setMissing()
{
    m_missing = true;
    m_frameTimer.stop();
    if (m_state != CameraState::stopped)
        setState(CameraState::noCamera);
}

void PictureCameraFrameSource::start()
{
    if (m_state != CameraState::stopped)
        return;
    setState(m_missing ? CameraState::noCamera : CameraState::starting);
    // Checked after the listeners were told: a missing camera, or one that a state listener
    // stopped at once, must not tick.
    if (!m_picture.isNull() && m_state == CameraState::starting)
        m_frameTimer.start();
}

void PictureCameraFrameSource::stop()
{
    m_frameTimer.stop();
    setState(CameraState::stopped);
}

void PictureCameraFrameSource::deliverFrame()
{
    if (m_state == CameraState::stopped)
        return;
    if (m_state == CameraState::starting)
        setState(CameraState::live);
    // A listener of the state change may have stopped the camera.
    if (m_state == CameraState::live)
        m_frames.notify(m_picture);
}

void PictureCameraFrameSource::setState(CameraState state)
{
    if (state == m_state)
        return;
    m_state = state;
    m_states.notify();
}

std::unique_ptr<ListenerToken> PictureCameraFrameSource::listenFrames(FrameListener listener)
{
    return m_frames.add(std::move(listener));
}

std::unique_ptr<ListenerToken> PictureCameraFrameSource::listenState(StateListener listener)
{
    return m_states.add(std::move(listener));
}

} // namespace bruneld::test
