#pragma once

#include "domain/epoch_time.h"
#include "domain/sync_status.h"

#include <cstdint>

namespace bruneld {

// The profile revision counter; the number travels as "revision" in the profile sync.
struct SyncRevision
{
    std::int64_t revision = 0;
    SyncStatus status = SyncStatus::live;
    TimePoint updatedAt{};

    SyncRevision copyWith(std::int64_t newRevision, TimePoint newUpdatedAt) const
    {
        return {.revision = newRevision, .status = SyncStatus::live, .updatedAt = newUpdatedAt};
    }

    bool operator==(const SyncRevision &) const = default;
};

} // namespace bruneld
