/*
 * Does the arithmetic of an upload, from the progress shown to the number of chunks and the wait
 * for the host, with results that depend only on the sizes and status given.
 */
#include "state/mobile/transfer_progress.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

double TransferProgress::fraction() const
{
    if (totalBytes < 1)
        return status == TransferProgressStatus::completed ? 1.0 : 0.0;
    return std::clamp(static_cast<double>(sentBytes) / static_cast<double>(totalBytes), 0.0, 1.0);
}

int TransferProgress::percent() const
{
    return std::clamp(static_cast<int>(std::round(fraction() * 100)), 0, 100);
}

std::int64_t transferChunkCount(std::int64_t totalBytes)
{
    // Rounds up: 49,152 bytes make 1 chunk and 49,153 make 2.
    return std::max<std::int64_t>(1, (std::max<std::int64_t>(totalBytes, 0) + transferChunkBytes - 1)
                                         / transferChunkBytes);
}

std::chrono::seconds transferConfirmationTimeout(std::int64_t totalBytes)
{
    // total / MiB × 8, rounded up: the size is capped first, so the product cannot overflow.
    constexpr std::int64_t mebibyte = 1024 * 1024;
    const std::int64_t bytes = std::clamp<std::int64_t>(totalBytes, 0, 64 * mebibyte);
    // 10 MiB gives 80, so 110 s in all; 64 MiB gives 512 and ends at 180.
    const std::int64_t extra = (bytes * 8 + mebibyte - 1) / mebibyte;
    return std::chrono::seconds(std::min<std::int64_t>(180, extra + 30));
}

} // namespace bruneld
