#pragma once

#include "platform/phone/qt_camera_frame_source.h"

namespace bruneld {

// The tests' way to ask whether this machine has a camera at all.
struct QtCameraFrameSourceParts
{
    static bool hasVideoInput() { return QtCameraFrameSource::hasVideoInput(); }
};

} // namespace bruneld
