#pragma once

// The tests' way into parts of camera_block.h that no owner of it calls.

#include "features/mobile/presentation/camera_block.h"

namespace bruneld {
struct CameraBlockParts
{
    static constexpr QRgb panelColor = CameraBlock::panelColor;
};
} // namespace bruneld
