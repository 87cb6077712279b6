#pragma once

// The tests' way into parts of rive_file_preview.h that no owner of it calls.

#include "features/mobile/presentation/tiles/rive_file_preview.h"

namespace bruneld {
struct RiveFilePreviewParts
{
    static RiveFileLoad::Phase phase(const RiveFilePreview &of) { return of.phase(); }
    static bool showsFallbackIcon(const RiveFilePreview &of) { return of.showsFallbackIcon(); }
};
} // namespace bruneld
