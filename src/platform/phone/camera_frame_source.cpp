/*
 * Stands in for a camera where there is none: start() and stop() just move the state between
 * noCamera and stopped, and no frame is delivered.
 */
#include "platform/phone/camera_frame_source.h"

namespace bruneld {

void NoCameraFrameSource::start()
{
    setState(CameraState::noCamera);
}

void NoCameraFrameSource::stop()
{
    setState(CameraState::stopped);
}

void NoCameraFrameSource::setState(CameraState state)
{
    // Repeated start() or stop() calls notify state listeners once, on the actual change.
    if (state == m_state)
        return;
    m_state = state;
    m_states.notify();
}

std::unique_ptr<ListenerToken> NoCameraFrameSource::listenFrames(FrameListener listener)
{
    return m_frames.add(std::move(listener));
}

std::unique_ptr<ListenerToken> NoCameraFrameSource::listenState(StateListener listener)
{
    return m_states.add(std::move(listener));
}

} // namespace bruneld
