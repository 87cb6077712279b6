#pragma once

// The tests' way into parts of rive_file_view.h that no owner of it calls.

#include "features/common/presentation/rive_file_view.h"

namespace bruneld {
struct RiveFileViewParts
{
    static void setPath(RiveFileView &of, const QString &path) { of.setPath(path); }
    static RiveFileLoad::Phase phase(const RiveFileView &of) { return of.phase(); }
};
} // namespace bruneld
