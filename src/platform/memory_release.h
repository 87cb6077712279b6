#pragma once

// Hands memory the program has freed back to the system. glibc keeps freed arenas for reuse, so
// a phone that once held a large workspace would otherwise stay that large.

#include <cstddef>

namespace bruneld {

// Allocations of at least this size get pages of their own, returned as soon as they are freed;
// an arena gives back free memory at its top beyond it.
inline constexpr std::size_t kReturnedBlockBytes = 128 * 1024;

// glibc raises both thresholds each time a large block is freed (up to 32 and 64 MiB): the
// megabytes a large sync passes through then come from the arenas, and each thread's arena
// keeps up to 64 MiB at its top that malloc_trim never hands back. Fixing them keeps what a
// sync freed returnable. Process-wide; called once at start, before the worker threads.
void keepFreedBlocksReturnable();

// Threads: any; it may take some milliseconds on a large heap, so not on the GUI thread.
void releaseFreedMemory();

} // namespace bruneld
