#pragma once

#include "state/host/icon_cache.h"

#include <cstdint>

namespace bruneld {

// The tests' way to the icon cache's count of file reads.
struct IconCacheParts
{
    static std::int64_t fileReads(const IconCache &icons) { return icons.fileReads(); }
};

} // namespace bruneld
