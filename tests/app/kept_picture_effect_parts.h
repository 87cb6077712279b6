#pragma once

// The tests' way into parts of kept_picture_effect.h that no owner of it calls.

#include "app/kept_picture_effect.h"

namespace bruneld {
struct KeptPictureEffectParts
{
    static int renders(const KeptPictureEffect &of) { return of.renders(); }
};
} // namespace bruneld
