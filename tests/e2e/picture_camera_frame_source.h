#pragma once

#include "platform/phone/camera_frame_source.h"

#include <QImage>
#include <QTimer>

#include <chrono>

namespace bruneld::test {

// A camera that films a picture file: once started and given a picture it turns live and
// delivers that picture as a frame at a steady rate, as a camera pointed at a screen would.
// Started without a picture it stays starting and delivers nothing, like a camera warming up.
// Told it is missing it reports no camera, as on a device without one, until given a picture.
class PictureCameraFrameSource final : public CameraFrameSource
{
public:
    explicit PictureCameraFrameSource(std::chrono::milliseconds framePeriod = std::chrono::milliseconds(66));

    // Reads the file afresh; false, keeping the picture it had, when the file holds none.
    bool showPicture(const QString &path);
    void setMissing();

    void start() override;
    void stop() override;
    CameraState state() const override { return m_state; }
    QString failureReason() const override { return {}; }
    std::unique_ptr<ListenerToken> listenFrames(FrameListener listener) override;
    std::unique_ptr<ListenerToken> listenState(StateListener listener) override;

private:
    void deliverFrame();
    void setState(CameraState state);

    CameraState m_state = CameraState::stopped;
    bool m_missing = false;
    QImage m_picture;
    QTimer m_frameTimer;
    Listeners<const QImage &> m_frames;
    Listeners<> m_states;
};

} // namespace bruneld::test
