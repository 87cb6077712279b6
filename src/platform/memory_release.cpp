#include "platform/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#endif

namespace bruneld {

void keepFreedBlocksReturnable()
{
#if defined(__GLIBC__)
    // Setting either one stops glibc moving both.
    mallopt(M_MMAP_THRESHOLD, int(kReturnedBlockBytes));
    mallopt(M_TRIM_THRESHOLD, int(kReturnedBlockBytes));
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // malloc_trim hands back the free pages inside every arena but leaves a thread arena's top,
    // which glibc shrinks only when a block of 64 KiB or more is freed into that arena: one such
    // block, from this thread's own arena (below the mmap threshold), shrinks it.
    constexpr std::size_t kTopShrinkingBlock = 96 * 1024;
    static_assert(kTopShrinkingBlock < kReturnedBlockBytes);
    if (void *const block = std::malloc(kTopShrinkingBlock)) {
        // Written, so that the pair is not optimised away.
        static_cast<volatile char *>(block)[0] = 0;
        std::free(block);
    }
    malloc_trim(0);
#endif
}

} // namespace bruneld
