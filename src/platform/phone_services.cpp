#include "platform/phone_services.h"

namespace bruneld {

PhoneServices &PhoneServices::desktop()
{
    static DesktopHaptics haptics;
    static DesktopSystemSounds sounds;
    static NoMotionSensor motion;
    static SteadyAppLifecycle lifecycle;
    static NoCameraFrameSource camera;
    static DesktopUrlOpener urlOpener;
    static PhoneServices services{.haptics = &haptics,
                                  .sounds = &sounds,
                                  .motion = &motion,
                                  .lifecycle = &lifecycle,
                                  .camera = &camera,
                                  .urlOpener = &urlOpener};
    return services;
}

} // namespace bruneld
