#pragma once

// The tests' way into parts of scanner_reticle.h that no owner of it calls.

#include "features/mobile/presentation/scanner_reticle.h"

namespace bruneld {
struct ScannerReticleParts
{
    static void freezeAt(ScannerReticle &of, double progress) { return of.freezeAt(progress); }
};
} // namespace bruneld
