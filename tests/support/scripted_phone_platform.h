#pragma once

// Doubles of the phone's sensor, lifecycle and camera that the tests drive by hand; they keep
// the interfaces' contracts (listeners on the calling thread, tokens that unregister).

#include "platform/phone/app_lifecycle.h"
#include "platform/phone/camera_frame_source.h"
#include "platform/phone/motion_sensor.h"

namespace bruneld::test {

class ScriptedMotionSensor final : public MotionSensor
{
public:
    bool available = true;

    bool isAvailable() const override { return available; }
    std::unique_ptr<ListenerToken> listen(Listener listener) override { return m_listeners.add(std::move(listener)); }

    // Without a sensor nothing reaches the listeners.
    void inject(MotionSample sample)
    {
        if (available)
            m_listeners.notify(sample);
    }
    bool hasListeners() const { return !m_listeners.empty(); }

private:
    Listeners<const MotionSample &> m_listeners;
};

class ScriptedAppLifecycle final : public AppLifecycle
{
public:
    std::unique_ptr<ListenerToken> listen(Listener listener) override { return m_listeners.add(std::move(listener)); }
    void emitState(AppLifecycleState state) { m_listeners.notify(state); }

private:
    Listeners<AppLifecycleState> m_listeners;
};

// A camera that goes to `startsAs` when started; the test then feeds frames or changes state.
class ScriptedCamera final : public CameraFrameSource
{
public:
    CameraState startsAs = CameraState::live;
    int starts = 0;

    void start() override
    {
        if (m_state != CameraState::stopped)
            return;
        ++starts;
        setState(startsAs, startsAs == CameraState::failed ? QStringLiteral("Device busy") : QString());
    }
    void stop() override { setState(CameraState::stopped); }
    CameraState state() const override { return m_state; }
    QString failureReason() const override { return m_reason; }
    std::unique_ptr<ListenerToken> listenFrames(FrameListener listener) override
    {
        return m_frames.add(std::move(listener));
    }
    std::unique_ptr<ListenerToken> listenState(StateListener listener) override
    {
        return m_states.add(std::move(listener));
    }

    // Frames reach the listeners only while the camera is live, as a real one's do.
    void feed(const QImage &frame)
    {
        if (m_state == CameraState::live)
            m_frames.notify(frame);
    }
    void setState(CameraState state, QString reason = {})
    {
        if (state == m_state && reason == m_reason)
            return;
        m_state = state;
        m_reason = std::move(reason);
        m_states.notify();
    }

private:
    CameraState m_state = CameraState::stopped;
    QString m_reason;
    Listeners<const QImage &> m_frames;
    Listeners<> m_states;
};

} // namespace bruneld::test
