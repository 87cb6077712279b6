#pragma once

// What the phone knows about one upload: its latest state and, once known, its outcome.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace bruneld {

enum class TransferProgressStatus { queued, sending, processing, completed, failed };

struct TransferProgress
{
    std::string transferId{};
    std::string fileName{};
    std::string mediaType{};
    TransferProgressStatus status = TransferProgressStatus::queued;
    std::int64_t sentBytes = 0;
    std::int64_t totalBytes = 0;
    std::string message{};

    // 0..1; an empty upload counts as done once completed.
    double fraction() const;
    // fraction × 100, halves away from zero, 0..100.
    int percent() const;

    bool operator==(const TransferProgress &) const = default;
};

struct TransferResult
{
    std::string transferId{};
    bool success = false;
    std::string message{};

    bool operator==(const TransferResult &) const = default;
};

// Called at every step on the phone's side (never for the host's status messages).
using TransferProgressCallback = std::function<void(const TransferProgress &progress)>;

// Raw bytes per chunk: exactly 65,536 characters of base64.
inline constexpr std::int64_t transferChunkBytes = 49'152;
// The session may hold this much unsent before the sender reads the next chunk.
inline constexpr std::uint64_t transferQueueLimitBytes = 1024 * 1024;

// At least 1: empty content goes as one empty chunk.
std::int64_t transferChunkCount(std::int64_t totalBytes);
// How long the phone waits for the host's final status: 30 s plus 8 s per MiB (rounded up to
// the second), at most 180 s (from 18.75 MiB on).
std::chrono::seconds transferConfirmationTimeout(std::int64_t totalBytes);

} // namespace bruneld
