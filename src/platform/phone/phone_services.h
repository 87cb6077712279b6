#pragma once

#include "platform/phone/app_lifecycle.h"
#include "platform/phone/camera_frame_source.h"
#include "platform/phone/clipboard.h"
#include "platform/phone/haptics.h"
#include "platform/phone/media_picker.h"
#include "platform/phone/motion_sensor.h"
#include "platform/phone/system_sounds.h"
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
    MediaPicker *mediaPicker = nullptr;
    Clipboard *clipboard = nullptr;
    UrlOpener *urls = nullptr;

    // What a desktop offers: no phone hardware (those services do nothing), but file dialogs
    // as pickers, the system clipboard and the browser.
    static PhoneServices &desktop();
};

} // namespace bruneld
