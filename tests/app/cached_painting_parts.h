#pragma once

// The tests' way into parts of cached_painting.h that no owner of it calls.

#include "app/cached_painting.h"

namespace bruneld {
struct SettledPaintingParts
{
    static int renders(const SettledPainting &of) { return of.renders(); }
};
} // namespace bruneld
