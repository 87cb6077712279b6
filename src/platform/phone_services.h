#pragma once

#include "platform/app_lifecycle.h"
#include "platform/camera_frame_source.h"
#include "platform/haptics.h"
#include "platform/motion_sensor.h"
#include "platform/system_sounds.h"
#include "platform/url_opener.h"

namespace bruneld {

// The device services the phone screens use, each behind a narrow interface: main fills them
// for the running platform, tests put doubles in. The pointers are not owned.
struct PhoneServices
{
    Haptics *haptics = nullptr;
    SystemSounds *sounds = nullptr;
    MotionSensor *motion = nullptr;
    AppLifecycle *lifecycle = nullptr;
    CameraFrameSource *camera = nullptr;
    UrlOpener *urlOpener = nullptr;

    // Services that do nothing: what a desktop without phone hardware has.
    static PhoneServices &desktop();
};

} // namespace bruneld
