#pragma once

#include "platform/phone/listeners.h"

#include <QImage>
#include <QString>

#include <memory>

namespace bruneld {

enum class CameraState { stopped, starting, live, noCamera, failed };

// A camera's pictures as images, for a view that paints them itself and a decoder that reads
// them. Listeners are called on the GUI thread.
class CameraFrameSource
{
public:
    using FrameListener = std::function<void(const QImage &)>;
    using StateListener = std::function<void()>;

    virtual ~CameraFrameSource() = default;

    // Starting a started camera, or stopping a stopped one, does nothing.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual CameraState state() const = 0;
    // Why the camera failed, as the platform says it; empty unless failed.
    virtual QString failureReason() const = 0;

    [[nodiscard]] virtual std::unique_ptr<ListenerToken> listenFrames(FrameListener listener) = 0;
    [[nodiscard]] virtual std::unique_ptr<ListenerToken> listenState(StateListener listener) = 0;
};

// A device without a camera.
class NoCameraFrameSource final : public CameraFrameSource
{
public:
    void start() override;
    void stop() override;
    CameraState state() const override { return m_state; }
    QString failureReason() const override { return {}; }
    std::unique_ptr<ListenerToken> listenFrames(FrameListener listener) override;
    std::unique_ptr<ListenerToken> listenState(StateListener listener) override;

private:
    void setState(CameraState state);

    CameraState m_state = CameraState::stopped;
    Listeners<const QImage &> m_frames;
    Listeners<> m_states;
};

} // namespace bruneld
