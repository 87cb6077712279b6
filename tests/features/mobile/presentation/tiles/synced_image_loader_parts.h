#pragma once

// The tests' way into parts of synced_image_loader.h that no owner of it calls.

#include "features/mobile/presentation/tiles/synced_image_loader.h"

namespace bruneld {
struct SyncedImageLoaderParts
{
    static int pendingCount(const SyncedImageLoader &of) { return of.pendingCount(); }
};
} // namespace bruneld
