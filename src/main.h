#pragma once

#include "app/platform_role.h"

#include <functional>
#include <memory>

class QWidget;

namespace bruneld {

class CameraFrameSource;

// The top-level window a program puts around the root view (the runner's, with its notification
// icon). It is made once the application object exists and before the start-up of the role, so
// its icon can already end the program while the start-up runs.
class AppFrame
{
public:
    virtual ~AppFrame() = default;
    // The start-up has finished: the root view goes in (the frame owns it from now on) and the
    // window is shown.
    virtual void mount(std::unique_ptr<QWidget> rootView) = 0;
    // The user ended the program before the start-up had finished; nothing is to be shown.
    virtual bool exitRequested() const = 0;
    // Asked before a quit the user starts from the frame (Exit, closing the window); false keeps
    // the program running. A quit by the application or the session is not asked about.
    virtual void setQuitCheck(std::function<bool()> check) = 0;
};

using AppFrameFactory = std::function<std::unique_ptr<AppFrame>(PlatformRole role)>;

// Device services a program puts in place of the platform's own; an empty member keeps the
// platform's. Each factory is called once the application object exists.
struct AppDeviceFactories
{
    // The phone role's camera (else the default video input through Qt).
    std::function<std::unique_ptr<CameraFrameSource>()> makeCamera{};
};

// The application entry: prepares Qt, runs the start-up sequence of the role, then the event
// loop. Without a frame the root view is a window of its own.
int appMain(int argc, char **argv, const AppFrameFactory &makeFrame = {}, const AppDeviceFactories &devices = {});

} // namespace bruneld
