/*
 * Assembles the desktop set of phone services once, at the first call, and hands every caller the
 * same mutable object. The services are function-level statics because PhoneServices holds plain
 * pointers, which must stay valid for as long as it is used.
 */
#include "platform/phone/phone_services.h"

namespace bruneld {

PhoneServices &PhoneServices::desktop()
{
    static PcHaptics haptics;
    static PcSystemSounds sounds;
    static NoMotionSensor motion;
    static SteadyAppLifecycle lifecycle;
    static NoCameraFrameSource camera;
    static PhoneServices services{.haptics = &haptics,
                                  .sounds = &sounds,
                                  .motion = &motion,
                                  .lifecycle = &lifecycle,
                                  .camera = &camera,
                                  .mediaPicker = &MediaPicker::desktop(),
                                  .clipboard = &Clipboard::system(),
                                  .urls = &UrlOpener::system()};
    return services;
}

} // namespace bruneld
