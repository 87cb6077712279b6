#pragma once

#include "platform/phone/camera_frame_source.h"

#include <memory>

namespace bruneld {

// The default video input through Qt Multimedia: a capture session into a video sink whose
// frames become images. A machine without a video input reports noCamera at start.
class QtCameraFrameSource final : public CameraFrameSource
{
public:
    QtCameraFrameSource();
    ~QtCameraFrameSource() override;

    void start() override;
    void stop() override;
    CameraState state() const override { return m_state; }
    QString failureReason() const override { return m_failureReason; }
    std::unique_ptr<ListenerToken> listenFrames(FrameListener listener) override;
    std::unique_ptr<ListenerToken> listenState(StateListener listener) override;

private:
    // The tests' check for a camera to run against.
    friend struct QtCameraFrameSourceParts;
    // Whether the platform lists any video input.
    static bool hasVideoInput();

    struct Pipeline;
    void setState(CameraState state, QString reason = {});
    void fail(const QString &reason);

    CameraState m_state = CameraState::stopped;
    QString m_failureReason;
    Listeners<const QImage &> m_frames;
    Listeners<> m_states;
    std::unique_ptr<Pipeline> m_pipeline;
};

} // namespace bruneld
